#!/usr/bin/env bash
# Configures one tree: configure.sh DIR [cmake options...]. A new tree gets
# Ninja where there is one (it starts the next compile sooner than make); a
# tree keeps the generator it was made with.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
options=("$@")
if [ ! -e "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    options=(-G Ninja "${options[@]}")
fi
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
