#!/usr/bin/env bash
# Every C++ file of the repository as .clang-format writes it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(scripts/repo_files.sh '*.cpp' '*.h')
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    printf '%s\n' "$out" | grep -E '^[^ ].*: error:' | cut -d: -f1 | sort -u | sed 's/^/  /'
    echo "clang-format: ${#files[@]} C++ files, these differ (clang-format -i FILE)"
    exit 1
fi
echo "clang-format: ${#files[@]} C++ files as .clang-format writes them"
