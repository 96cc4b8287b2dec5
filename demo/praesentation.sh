#!/usr/bin/env bash
# The demo presentation, written the way a presentation author strings the
# programs together: each program's exit code decides what comes next.
# It runs in the folder that holds DEMO.VSF and the show (build/demo).

clear
echo "Willkommen zur Vorführung der Präsentationswerkzeuge."
echo
echo "Zuerst ein Film. Tasten: Leertaste hält an, + und - ändern Tempo und Richtung,"
echo "Enter spielt normal weiter, Esc oder F10 beenden den Film."
echo
echo "Der Film beginnt gleich ..."
sleep 3
vsplay DEMO
case $? in
    0) ;;
    *) echo "Der Film konnte nicht gezeigt werden."; exit 1 ;;
esac

clear
echo "Möchten Sie die Bilder sehen?  [J]a  [N]ein"
echo "(In der Diaschau: Leertaste hält an, Pfeil links zurück, Pos1 zum Anfang,"
echo " Ende zum letzten Bild, Esc oder F10 beenden.)"
waehle JN
case $? in
    1) diaschau SHOW.TXT ;;
    2) ;;
    *) echo "Abgebrochen."; exit 1 ;;
esac

clear
echo "Ende der Vorführung. Vielen Dank!"
