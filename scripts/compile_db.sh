#!/usr/bin/env bash
# Prints the compile_commands.json of the build tree DIR (default: build),
# configuring the tree first when it has none; the checks of lint.sh read
# the compiler's flags from it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
if [ ! -f "$dir/compile_commands.json" ]; then
    "$top/scripts/configure.sh" "$dir" -DBUILD_TESTING=ON
fi
printf '%s\n' "$(cd "$dir" && pwd)/compile_commands.json"
