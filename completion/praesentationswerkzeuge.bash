# bash completion for the presentation programs and their tools. Installed
# under each program's name, so that bash-completion finds it for any of them;
# it needs neither bash-completion nor any shell option (no extglob).

# The command line as words, with what bash splits at "=" and ":" joined
# again (--drive C=DIR, --snapshot MS:FILE): sets words, cword and cur, the
# part of the current word that a completion replaces.
_pw_words() {
    local i w glue=0
    words=()
    cur=${COMP_WORDS[COMP_CWORD]}
    for ((i = 0; i <= COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        if ((i > 0)) && [[ $w == [=:] || $glue == 1 ]]; then
            words[${#words[@]} - 1]+=$w
        else
            words+=("$w")
        fi
        glue=0
        [[ $w == [=:] ]] && glue=1
    done
    [[ $cur == [=:] ]] && cur=
    cword=$((${#words[@]} - 1))
}

# Files whose name ends in one of the given extensions, in any case, and
# folders to walk into.
_pw_files() {
    local f path lower ext
    COMPREPLY=()
    while IFS= read -r f; do
        path=$f
        # shellcheck disable=SC2088 # the tilde as typed, which compgen does not expand
        [[ $path == "~/"* ]] && path=$HOME/${path:2}
        lower=${f,,}
        if [[ -d $path ]]; then
            COMPREPLY+=("$f")
            continue
        fi
        for ext in "$@"; do
            if [[ $lower == *."$ext" ]]; then
                COMPREPLY+=("$f")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
    compopt -o filenames 2>/dev/null
}

# Completes `cur` as a KIND: extensions separated by commas ("cast,json"),
# or file, dir, command, drive (X=DIR), snapshot (MS:FILE), none, or "="
# and words separated by commas.
_pw_kind() {
    local kind=$1
    COMPREPLY=()
    case $kind in
        none) ;;
        file)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            compopt -o filenames 2>/dev/null ;;
        dir)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            compopt -o filenames 2>/dev/null ;;
        command) mapfile -t COMPREPLY < <(compgen -c -- "$cur") ;;
        drive) [[ ${words[cword]} == *=* ]] && _pw_kind dir ;;
        snapshot) [[ ${words[cword]} == *:* ]] && _pw_kind file ;;
        =*)
            kind=${kind#=}
            mapfile -t COMPREPLY < <(compgen -W "${kind//,/ }" -- "$cur") ;;
        *)
            local -a exts
            IFS=, read -ra exts <<<"$kind"
            _pw_files "${exts[@]}" ;;
    esac
}

# Sets `value` to the kind of the value of option $1 in the option list $2
# (see _pw_complete); empty for a flag or an unknown word.
_pw_value() {
    local o
    value=
    for o in $2; do
        [[ $o == "$1:"* ]] && value=${o#*:}
    done
}

# Completes the words from START on of a command whose OPTIONS are listed
# as NAME (a flag) or NAME:KIND (an option with a value of that kind), and
# whose arguments are of the KINDs given in order; the last KIND repeats
# when it ends in "...".
_pw_complete() {
    local start=$1 options=$2 i w o n=0 value kind
    shift 2
    local -a kinds=("$@") names=()
    for o in $options; do names+=("${o%%:*}"); done
    for ((i = start; i < cword; i++)); do
        w=${words[i]}
        if [[ $w == -?* && $w != *=* ]]; then
            _pw_value "$w" "$options"
            if [[ -n $value ]]; then
                ((i + 1 == cword)) && { _pw_kind "$value"; return; }
                ((i++))
            fi
        elif [[ $w != -?* ]]; then
            ((n++))
        fi
    done
    w=${words[cword]}
    if [[ $w == --*=* ]]; then
        _pw_value "${w%%=*}" "$options"
        [[ $value == drive ]] && { [[ ${w#*=} == *=* ]] && _pw_kind dir; return; }
        [[ -n $value ]] && _pw_kind "$value"
        return
    fi
    if [[ $w == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$cur")
        return
    fi
    local last=$((${#kinds[@]} - 1))
    ((last < 0)) && return
    if ((n <= last)); then
        kind=${kinds[n]}
    elif [[ ${kinds[last]} == *... ]]; then
        kind=${kinds[last]}
    else
        return
    fi
    _pw_kind "${kind%...}"
}

_pw_vsplay() {
    _pw_words
    _pw_complete 1 "--drive:drive -S1 -S2 -S3 -S4 -S5 --help --version" vsf
}

_pw_diaschau() {
    _pw_words
    _pw_complete 1 "--drive:drive --help --version" txt
}

_pw_waehle() {
    _pw_words
    _pw_complete 1 "--drive:drive --help --version" none
}

_pw_stapel() {
    _pw_words
    _pw_complete 1 "--drive:drive --web:dir --help --version" bat file...
}

_pw_vsf() {
    _pw_words
    if ((cword == 1)); then
        _pw_complete 1 "--help --version" =check,dump,make,rec,import,export,repair,cut,cat
        return
    fi
    local i
    case ${words[1]} in
        check | dump | repair) _pw_complete 2 --help vsf ;;
        make) _pw_complete 2 --help txt vsf ;;
        rec)
            # After "--" the command to record and its words.
            for ((i = 2; i < cword; i++)); do
                if [[ ${words[i]} == -- ]]; then
                    if ((i + 1 == cword)); then _pw_kind command; else _pw_kind file; fi
                    return
                fi
            done
            _pw_complete 2 "--max-pause:none --help --" vsf ;;
        import) _pw_complete 2 "--max-pause:none --help" cast,json vsf ;;
        export)
            _pw_complete 2 "-S1 -S2 -S3 -S4 -S5 --speed:=1,2,3,4,5 --backward --title:none --help" \
                vsf cast,gif,html,png,mp4,webm,mkv ;;
        cut) _pw_complete 2 "--from:none --to:none --help" vsf vsf ;;
        cat) _pw_complete 2 --help vsf... ;;
    esac
}

_pw_pcxmake() {
    _pw_words
    if ((cword == 1)); then
        _pw_complete 1 "--help --version" =demo,check,convert,sheet
        return
    fi
    case ${words[1]} in
        demo) _pw_complete 2 --help dir ;;
        check) _pw_complete 2 --help txt ;;
        convert) _pw_complete 2 "--vga256 --vga16 --ega16 --no-dither --help" png pcx ;;
        sheet) _pw_complete 2 --help txt png ;;
    esac
}

_pw_pcrun() {
    local i program
    # After "--" the words are the program's: complete them as its own.
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] || continue
        if ((i + 1 == COMP_CWORD)); then
            mapfile -t COMPREPLY < <(compgen -W "vsplay diaschau waehle stapel" -- "${COMP_WORDS[COMP_CWORD]}")
            return
        fi
        program=${COMP_WORDS[i + 1],,}
        case $program in
            vsplay | diaschau | waehle | stapel)
                COMP_WORDS=("${COMP_WORDS[@]:i+1}")
                COMP_CWORD=$((COMP_CWORD - i - 1))
                "_pw_$program" ;;
        esac
        return
    done
    _pw_words
    _pw_complete 1 "--keys:none --snapshot:snapshot --end:file --timeout:none --beeps:file --video:file \
--drive:drive --floppies:=0,1,2,3,4 --mono --memory:none --time:none --help --version --" none
}

complete -F _pw_vsplay vsplay
complete -F _pw_diaschau diaschau
complete -F _pw_waehle waehle
complete -F _pw_stapel stapel
complete -F _pw_vsf vsf
complete -F _pw_pcxmake pcxmake
complete -F _pw_pcrun pcrun
