#!/usr/bin/env bash
# The repository's files whose names match one of the given patterns
# (repo_files.sh '*.cpp' '*.h'), relative to the top, one a line: in a git
# tree those tracked or new and not ignored, elsewhere all but build trees.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "$@" |
        while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done | sort -u
else
    names=()
    for p in "$@"; do names+=(-o -path "./$p"); done
    find . \( -name .git -o -name 'build*' \) -prune -o -type f \( "${names[@]:1}" \) -print |
        sed 's|^\./||' | sort
fi
