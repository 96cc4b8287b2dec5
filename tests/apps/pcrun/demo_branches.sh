#!/bin/sh
# The demo's batch file down each of its branches under pcrun: the exit
# code and the last screen of each. Usage: demo_branches.sh PCRUN DEMO_DIR
set -u
pcrun=$1
cd "$2" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
fail=0

# keys, exit code, a line the end screen shows
check() {
    "$pcrun" --keys "$1" --end "$out/ende.txt" -- stapel VORTRAG.BAT 2>"$out/err"
    rc=$?
    if [ "$rc" != "$2" ] || ! grep -qF "$3" "$out/ende.txt"; then
        echo "keys $1: exit $rc (want $2), end screen:"
        cat "$out/ende.txt" "$out/err"
        fail=1
    fi
}

check 'Enter,Esc@1000,n@3000' 2 'Ende der Vorf'
check 'Enter,Esc@1000,j@3000,Enter@4000,Esc@6000' 0 'Ende der Vorf'
check 'Enter,Esc@1000,Ctrl-Break@3000' 255 'Abgebrochen.'
exit $fail
