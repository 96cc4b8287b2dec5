ECHO Ende %1 %2
CD \
ECHO ON
REM am Ende
@EXIT 3
