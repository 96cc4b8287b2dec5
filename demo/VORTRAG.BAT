@ECHO OFF
REM Die Vorfuehrung der Praesentationswerkzeuge als Stapeldatei, so wie ein
REM Autor sie unter DOS schrieb: jedes Programm endet mit seinem ERRORLEVEL,
REM und die Stapeldatei verzweigt danach. Sie laeuft im Ordner mit DEMO.VSF,
REM SHOW.TXT und den Bildern: STAPEL VORTRAG.BAT
CLS
ECHO Willkommen zur VorfÅhrung der PrÑsentationswerkzeuge.
ECHO.
ECHO Zuerst ein Film. Tasten: Leertaste hÑlt an, + und - Ñndern Tempo und Richtung,
ECHO Enter spielt normal weiter, Esc oder F10 beenden den Film.
ECHO.
PAUSE
VSPLAY DEMO
IF ERRORLEVEL 1 GOTO FILMFEHLER

:FRAGE
CLS
ECHO Mîchten Sie die Bilder sehen?  [J]a  [N]ein
ECHO (In der Diaschau: Leertaste hÑlt an, Pfeil links zurÅck, Pos1 zum Anfang,
ECHO  Ende zum letzten Bild, Esc oder F10 beenden.)
WAEHLE JN
IF ERRORLEVEL 255 GOTO ABBRUCH
IF ERRORLEVEL 2 GOTO ENDE
IF ERRORLEVEL 1 GOTO BILDER
GOTO FRAGE

:BILDER
ECHO.
ECHO Die Bilder der VorfÅhrung:
FOR %%B IN (*.PCX) DO ECHO    %%B
ECHO.
PAUSE
DIASCHAU SHOW.TXT
GOTO ENDE

:FILMFEHLER
ECHO Der Film konnte nicht gezeigt werden.
GOTO SCHLUSS

:ABBRUCH
ECHO Abgebrochen.
GOTO SCHLUSS

:ENDE
CLS
ECHO Ende der VorfÅhrung. Vielen Dank!
:SCHLUSS
