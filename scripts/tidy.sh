#!/usr/bin/env bash
# clang-tidy (.clang-tidy: naming, function size) on the C++ files changed
# against BASE (default HEAD~1, the previous commit of a fresh clone; a
# branch name means its merge base with HEAD), committed or not, with the
# compiler's flags of the build tree TIDY_BUILD (default: build). A changed
# header is checked in a translation unit that includes it. Without a base
# commit (a shallow clone), or when a .clang-tidy changed, it checks every
# file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
base_arg=${1:-HEAD~1}
db=$(scripts/compile_db.sh "${TIDY_BUILD:-$top/build}")
build=$(dirname "$db")

units() { # the translation units of the build, repository-relative
    python3 -c '
import json, os, sys
top, build = sys.argv[1], sys.argv[2]
for e in json.load(open(sys.argv[3])):
    f = os.path.normpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(top + "/") and not f.startswith(build + "/"):
        print(os.path.relpath(f, top))
' "$top" "$build" "$db" | sort -u
}

changed_since() { # files of the patterns changed since commit $1, committed or not
    local base=$1
    shift
    { git diff --name-only --diff-filter=d "$base" -- "$@"
      git ls-files --others --exclude-standard -- "$@"; } | sort -u
}

base=""
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
    b=$(git rev-parse -q --verify "$base_arg^{commit}" 2>/dev/null) &&
    base=$(git merge-base "$b" HEAD 2>/dev/null); then
    mapfile -t changed < <(changed_since "$base" '*.cpp' '*.h')
    what="changed against $base_arg"
    if [ -n "$(changed_since "$base" '.clang-tidy' '*/.clang-tidy')" ]; then
        mapfile -t changed < <(scripts/repo_files.sh '*.cpp' '*.h')
        what="of the tree (a .clang-tidy changed against $base_arg)"
    fi
else
    mapfile -t changed < <(scripts/repo_files.sh '*.cpp' '*.h')
    what="of the tree (no base commit $base_arg: a shallow clone?)"
fi
if [ ${#changed[@]} -eq 0 ]; then
    echo "clang-tidy: 0 C++ files $what"
    exit 0
fi

mapfile -t all_units < <(units)
if [ ${#all_units[@]} -eq 0 ] || ! printf '%s\n' "${all_units[@]}" | grep -qxF -f <(printf '%s\n' "${changed[@]}" | grep '\.cpp$' || echo /); then
    # A new source file: the build's list of units may predate it.
    cmake "$build" >/dev/null
    mapfile -t all_units < <(units)
fi
declare -A is_unit=()
for u in "${all_units[@]}"; do is_unit[$u]=1; done

# The files that include header $1: by its path from the top, or by its name
# from its own folder.
includers() {
    local dir
    dir=$(dirname "$1")
    {
        grep -rlF --include='*.cpp' --include='*.h' --exclude-dir='build*' --exclude-dir=.git \
            "#include \"$1\"" . | sed 's|^\./||' || true
        grep -lF "#include \"$(basename "$1")\"" "$dir"/*.cpp "$dir"/*.h 2>/dev/null || true
    } | sort -u
}

# A unit that includes header $1, directly or through other headers.
unit_for() {
    local h=$1 stem=${1%.h} seen=" $1 " queue=("$1") next f
    if [ -n "${is_unit[$stem.cpp]:-}" ]; then echo "$stem.cpp"; return; fi
    while [ ${#queue[@]} -gt 0 ]; do
        next=()
        for h in "${queue[@]}"; do
            while IFS= read -r f; do
                if [ -n "${is_unit[$f]:-}" ]; then echo "$f"; return; fi
                case $f in *.h) [[ $seen == *" $f "* ]] || { seen+="$f "; next+=("$f"); } ;; esac
            done < <(includers "$h")
        done
        queue=("${next[@]}")
    done
}

declare -A check=()
headers=()
skipped=()
for f in "${changed[@]}"; do
    case $f in
        *.cpp) if [ -n "${is_unit[$f]:-}" ]; then check[$f]=1; else skipped+=("$f"); fi ;;
        *.h)
            headers+=("$f")
            u=$(unit_for "$f")
            if [ -n "$u" ]; then check[$u]=1; else skipped+=("$f"); fi ;;
    esac
done
filter='^$'
if [ ${#headers[@]} -gt 0 ]; then
    filter="/($(printf '%s\n' "${headers[@]}" | sed 's/[.+]/\\&/g' | paste -sd'|'))\$"
fi

status=0
if [ ${#check[@]} -gt 0 ]; then
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    out=$(printf '%s\n' "${!check[@]}" |
        xargs -P "$(nproc)" -n 2 clang-tidy -p "$build" --quiet --header-filter="$filter" 2>"$errors") ||
        status=$?
    # clang-tidy counts its warnings on stderr; the rest there is a failure.
    [ $status -eq 0 ] || out+=$'\n'$(sed -E 's/[0-9]+ warnings? generated\.//g' "$errors" | grep -v '^$' || true)
fi
unchecked=""
if [ ${#skipped[@]} -gt 0 ]; then
    unchecked=", ${#skipped[@]} in none of the build (${skipped[*]})"
    [ ${#skipped[@]} -le 4 ] || unchecked=", ${#skipped[@]} in none of the build"
fi
if [ $status -ne 0 ]; then
    printf '%s\n' "$out"
    echo "clang-tidy: ${#changed[@]} C++ files $what, in ${#check[@]} translation units$unchecked: findings above"
    exit 1
fi
echo "clang-tidy: ${#changed[@]} C++ files $what, in ${#check[@]} translation units$unchecked"
