#!/usr/bin/env bash
# The bash completion in a bare bash (no rc files, no bash-completion, no
# extglob), then again under shell options that change globbing and
# matching: a table of command lines and what a Tab offers after them.
#   completion_test.sh COMPLETION_FILE
set -u
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir folder "with space"
touch a.cast B.JSON film.vsf DEMO.VSF Other.Vsf show.txt SHOW2.TXT VORTRAG.BAT los.bat \
    bild.png BILD2.PNG titel.pcx notes.md

# LINE|what a Tab offers, separated by commas; the line ends at the cursor.
cases=$(
    cat <<'TABLE'
vsf |cat,check,cut,dump,export,import,make,rec,repair
vsf r|rec,repair
vsf --|--help,--version
vsf import |B.JSON,a.cast,folder,with space
vsf import a.cast |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf import --max-pause 2 a.cast |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf import --max-pause |
vsf import --|--help,--max-pause
vsf check |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf check film.vsf |
vsf dump D|DEMO.VSF
vsf make |SHOW2.TXT,folder,show.txt,with space
vsf make -|--help
vsf make show.txt |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf rec |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf rec --m|--max-pause
vsf rec x.vsf -- bas|bash,bashbug
vsf export film.vsf |a.cast,bild.png,BILD2.PNG,folder,with space
vsf export -S|-S1,-S2,-S3,-S4,-S5
vsf export --speed |1,2,3,4,5
vsf export --title T film.vsf |a.cast,bild.png,BILD2.PNG,folder,with space
vsf export --b|--backward
vsf cut |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf cut a.vsf --from 1 b.vsf --t|--to
vsf cut a.vsf b.vsf |
vsf cat a.vsf b.vsf |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsf repair --h|--help
vsplay |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsplay film -S|-S1,-S2,-S3,-S4,-S5
vsplay --drive D=fo|folder
vsplay --drive D=folder |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
vsplay --drive=D=fo|folder
diaschau |SHOW2.TXT,folder,show.txt,with space
diaschau --d|--drive
waehle |
stapel |VORTRAG.BAT,folder,los.bat,with space
stapel VORTRAG.BAT n|notes.md
stapel --web |folder,with space
stapel --web folder |VORTRAG.BAT,folder,los.bat,with space
stapel --drive E=folder --w|--web
pcxmake |check,convert,demo,sheet
pcxmake demo |folder,with space
pcxmake check |SHOW2.TXT,folder,show.txt,with space
pcxmake convert |BILD2.PNG,bild.png,folder,with space
pcxmake convert bild.png |folder,titel.pcx,with space
pcxmake convert bild.png x.pcx --v|--vga16,--vga256
pcxmake convert --n|--no-dither
pcxmake sheet show.txt |BILD2.PNG,bild.png,folder,with space
pcxmake sheet --he|--help
pcxmake -|--help,--version
pcrun --ti|--time,--timeout
pcrun --floppies |0,1,2,3,4
pcrun --snapshot 100:sh|show.txt
pcrun --end t|titel.pcx
pcrun --keys |
pcrun --drive C=w|with space
pcrun --keys a -- |diaschau,stapel,vsplay,waehle
pcrun -- vsplay |DEMO.VSF,Other.Vsf,film.vsf,folder,with space
pcrun --mono -- STAPEL |VORTRAG.BAT,folder,los.bat,with space
pcrun --timeout 5 -- diaschau --drive D=fo|folder
TABLE
)

run_table() {
    local options=$1
    bash --norc --noprofile -s "$completion" "$options" <<'SCRIPT'
completion=$1
shopt -u extglob
[ -n "$2" ] && shopt -s $2
source "$completion" || exit 1
compopt() { :; } # only a completion that bash runs may set its options
failed=0
while IFS= read -r row; do
    line=${row%%|*}
    expect=${row#*|}
    # As bash splits the line: at blanks, and after "=" and ":".
    COMP_WORDS=()
    word=
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == " " ]]; then
            COMP_WORDS+=("$word"); word=
            while [[ ${line:i+1:1} == " " ]]; do ((i++)); done
        elif [[ $c == [=:] ]]; then
            COMP_WORDS+=("$word" "$c"); word=
        else
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    registered=$(complete -p "${COMP_WORDS[0]}")
    function=${registered#*-F }
    function=${function%% *}
    "$function"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -f | grep -v '^$' | paste -sd,)
    if [[ $expect == *bash* ]]; then
        # Commands: the PATH's, so only that bash is among them.
        [[ ",$got," == *",bash,"* ]] || { echo "'$line': no bash in '$got'"; failed=1; }
    elif [ "$got" != "$expect" ]; then
        echo "'$line' with [$2]: '$got', not '$expect'"
        failed=1
    fi
done <<<"$CASES"
exit $failed
SCRIPT
}

export CASES
CASES=$(while IFS= read -r row; do
    printf '%s|%s\n' "${row%%|*}" "$(tr , '\n' <<<"${row#*|}" | LC_ALL=C sort -f | grep -v '^$' | paste -sd,)"
done <<<"$cases")
status=0
run_table "" || status=1
run_table "nullglob failglob nocaseglob nocasematch dotglob globstar" || status=1
[ $status -eq 0 ] && echo "completion: all $(wc -l <<<"$CASES") lines, twice"
exit $status
