#!/usr/bin/env bash
# The quick checks, before anything is built: C++ formatting, clang-tidy on
# the changed C++ files (lint.sh [BASE], see tidy.sh), cppcheck, shellcheck
# and pyflakes. Each prints one line; all run, and any finding fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
failed=0

scripts_of() { # files of shebang $1 (a regex), by suffix or first line
    local suffix=$1 shebang=$2 f
    {
        scripts/repo_files.sh "*.$suffix"
        scripts/repo_files.sh '*' | grep -v '\.[^/]*$' | while IFS= read -r f; do
            head -n1 "$f" 2>/dev/null | grep -qE "^#!.*$shebang" && printf '%s\n' "$f"
        done
    } | sort -u
}

shell_check() {
    local with_shebang=() bash_only=() f
    while IFS= read -r f; do
        if head -n1 "$f" | grep -q '^#!'; then with_shebang+=("$f"); else bash_only+=("$f"); fi
    done < <({ scripts_of sh '/(env )?(ba)?sh$'; scripts/repo_files.sh '*.bash'; } | sort -u)
    # Bash completion files have no #! line: they are sourced by bash.
    if shellcheck "${with_shebang[@]}" && { [ ${#bash_only[@]} -eq 0 ] || shellcheck --shell=bash "${bash_only[@]}"; }; then
        echo "shellcheck: $((${#with_shebang[@]} + ${#bash_only[@]})) shell scripts"
    else
        echo "shellcheck: $((${#with_shebang[@]} + ${#bash_only[@]})) shell scripts: findings above"
        return 1
    fi
}

python_check() {
    local files
    mapfile -t files < <(scripts_of py 'python3?$')
    if pyflakes3 "${files[@]}"; then
        echo "pyflakes: ${#files[@]} Python files"
    else
        echo "pyflakes: ${#files[@]} Python files: findings above"
        return 1
    fi
}

# Warnings, performance and portability, with the build's flags. Its style
# findings are mostly taste (std::algorithm for a loop, const where a
# callback's signature forbids it) and not part of the check. readdir is
# what glibc means to be used; readdir_r is deprecated.
cpp_check() {
    local db build n
    db=$(scripts/compile_db.sh "${TIDY_BUILD:-$top/build}")
    build=$(dirname "$db")
    n=$(python3 -c 'import json,sys; print(len({e["file"] for e in json.load(open(sys.argv[1]))}))' "$db")
    if cppcheck --project="$db" -i"$build" --std=c++20 --library=googletest --library=posix \
        --enable=warning,performance,portability --suppress=readdirCalled --inline-suppr \
        --error-exitcode=1 --quiet -j"$(nproc)"; then
        echo "cppcheck: $n translation units"
    else
        echo "cppcheck: $n translation units: findings above"
        return 1
    fi
}

scripts/format_check.sh || failed=1
scripts/tidy.sh "$@" || failed=1
cpp_check || failed=1
shell_check || failed=1
python_check || failed=1
exit $failed
