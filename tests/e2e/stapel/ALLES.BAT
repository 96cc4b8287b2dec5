@ECHO OFF
CLS
REM Jede Form der Sprache einmal
:: auch ein Kommentar
ECHO Parameter: %0 %1 %2 100%%
SHIFT
ECHO nach SHIFT: %1
SET FARBE=grn
ECHO Farbe %FARBE%
ECHO.
WAEHLE JN
IF ERRORLEVEL 2 GOTO nein
ECHO ja
GOTO weiter
:nein
ECHO nein
:WEITER
IF NOT ERRORLEVEL 3 ECHO unter drei
IF EXIST ALLES.BAT ECHO ALLES.BAT ist da
IF NOT EXIST FEHLT.TXT ECHO FEHLT.TXT fehlt
IF "%1"=="zwei" ECHO zweiter Parameter
FOR %%d IN (*.BAT) DO ECHO Datei %%d
ECHO in die Datei > AUS.TXT
ECHO und noch mehr >> AUS.TXT
TYPE AUS.TXT
CALL UNTER.BAT aufgerufen
CD ORDNER
TYPE DRIN.TXT
CHDIR ..
C:
UNBEKANNT
PAUSE
SET
ENDE zum Schluss
ECHO nie
