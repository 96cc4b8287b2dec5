#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [cmake options...] [--target T...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
options=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
        shift
        targets=(--target "$@")
        break
    fi
    options+=("$1")
    shift
done
"$top/scripts/configure.sh" "$dir" "${options[@]}"
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
