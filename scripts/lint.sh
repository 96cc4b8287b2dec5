#!/usr/bin/env bash
# The quick checks, before anything is built: C++ formatting, clang-tidy on
# the changed C++ files (lint.sh [BASE], see tidy.sh), cppcheck, shellcheck
# and pyflakes. Each prints one line; all run, and any finding fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
failed=0

scripts_of() { # files ending in .$1 or without a suffix and with a #! line matching $2
    local suffix=$1 shebang=$2 f
    {
        scripts/repo_files.sh "*.$suffix"
        scripts/repo_files.sh '*' | grep -v '\.[^/]*$' | while IFS= read -r f; do
            if head -n1 "$f" 2>/dev/null | grep -qE "^#!.*$shebang"; then printf '%s\n' "$f"; fi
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
    local db build n sources
    db=$(scripts/compile_db.sh "${TIDY_BUILD:-$top/build}")
    build=$(dirname "$db")
    # Our sources only: what the build generates may not be there yet.
    sources="$build/lint_sources.json"
    n=$(python3 -c '
import json, os, sys
db, build, out = sys.argv[1:]
entries = [e for e in json.load(open(db))
           if not os.path.join(e["directory"], e["file"]).startswith(build + "/")]
json.dump(entries, open(out, "w"))
print(len({e["file"] for e in entries}))
' "$db" "$build" "$sources")
    if cppcheck --project="$sources" --std=c++20 --library=googletest --library=posix \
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
