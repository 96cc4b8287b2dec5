#!/usr/bin/env bash
# The demo presentation, written the way a presentation author strings the
# programs together: each program's exit code decides what comes next.

clear
echo "Willkommen zur Vorführung der Präsentationswerkzeuge."
echo
echo "Soll die Vorführung beginnen?  [J]a  [N]ein"
waehle JN
case $? in
    1)
        echo
        echo "Gut, es geht los."
        ;;
    2)
        echo
        echo "Schade. Auf Wiedersehen!"
        exit 0
        ;;
    *)
        echo
        echo "Abgebrochen."
        exit 1
        ;;
esac

echo
echo "Welche Farbe gefällt Ihnen am besten?  [R]ot  [G]rün  [B]lau"
waehle RGB
case $? in
    1) echo "Rot – die Farbe der Fehlerfenster." ;;
    2) echo "Grün – die Farbe der Tasten in den Fenstern." ;;
    3) echo "Blau – die Farbe des Hintergrunds." ;;
    *) echo "Abgebrochen."; exit 1 ;;
esac
echo
echo "Ende der Vorführung."
