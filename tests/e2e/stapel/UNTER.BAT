ECHO %0 %1
