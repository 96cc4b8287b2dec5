# bash completion for the presentation programs and their tools. Installed
# under each program's name, so that bash-completion finds it for any of them.

_pw_files() {
    # Files whose name ends in one of the given extensions, in any case, and
    # folders to walk into.
    local cur=$1 ext
    shift
    COMPREPLY=()
    for ext in "$@"; do
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.@(${ext,,}|${ext^^})" -- "$cur")
    done
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$cur")
    compopt -o filenames 2>/dev/null
}

_pw_vsplay() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    case $COMP_CWORD in
        1)
            if [[ $cur == -* ]]; then
                mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
            else
                _pw_files "$cur" vsf
            fi ;;
        2) mapfile -t COMPREPLY < <(compgen -W "-S1 -S2 -S3 -S4 -S5" -- "$cur") ;;
    esac
}

_pw_diaschau() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    [[ $COMP_CWORD -eq 1 ]] || return
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
    else
        _pw_files "$cur" txt
    fi
}

_pw_waehle() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    [[ $COMP_CWORD -eq 1 && $cur == -* ]] && mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
}

_pw_stapel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    [[ $COMP_CWORD -eq 1 ]] && _pw_files "$cur" bat
}

_pw_vsf() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "check dump make rec import export repair --help --version" -- "$cur")
    elif [[ ${COMP_WORDS[1]} == make && $COMP_CWORD -eq 2 ]]; then
        _pw_files "$cur" txt
    elif [[ $COMP_CWORD -le 3 ]]; then
        _pw_files "$cur" vsf
    fi
}

_pw_pcxmake() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "demo check convert --help --version" -- "$cur")
        return
    fi
    case ${COMP_WORDS[1]} in
        demo) [[ $COMP_CWORD -eq 2 ]] && { mapfile -t COMPREPLY < <(compgen -d -- "$cur"); compopt -o filenames 2>/dev/null; } ;;
        check) [[ $COMP_CWORD -eq 2 ]] && _pw_files "$cur" txt ;;
        convert)
            if [[ $cur == -* ]]; then
                mapfile -t COMPREPLY < <(compgen -W "--vga256 --vga16 --ega16" -- "$cur")
            elif [[ $COMP_CWORD -eq 2 ]]; then
                _pw_files "$cur" png
            else
                _pw_files "$cur" pcx
            fi ;;
    esac
}

_pw_pcrun() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i
    # After "--" the words are the program's: complete them as its own.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            if ((i + 1 == COMP_CWORD)); then
                mapfile -t COMPREPLY < <(compgen -W "vsplay diaschau waehle stapel" -- "$cur")
            else
                local program=${COMP_WORDS[i+1],,}
                COMP_WORDS=("${COMP_WORDS[@]:i+1}")
                COMP_CWORD=$((COMP_CWORD - i - 1))
                declare -F "_pw_$program" >/dev/null && "_pw_$program"
            fi
            return
        fi
    done
    case $prev in
        --keys | --timeout | --memory | --time | --floppies) return ;;
        --snapshot | --end | --beeps)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); compopt -o filenames 2>/dev/null; return ;;
        --drive) return ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "--keys --snapshot --end --timeout --beeps --drive --floppies --mono --memory --time --help --version --" -- "$cur")
}

complete -F _pw_vsplay vsplay
complete -F _pw_diaschau diaschau
complete -F _pw_waehle waehle
complete -F _pw_stapel stapel
complete -F _pw_vsf vsf
complete -F _pw_pcxmake pcxmake
complete -F _pw_pcrun pcrun
