#!/usr/bin/env bash
# Builds the programs for the browser with Debian's emscripten, in a tree of
# its own: build_web.sh DIR [OUTPUT_DIR]. OUTPUT_DIR (default DIR/bin/web)
# gets praesentation.js and index.html; give the desktop tree's bin/web so
# that its stapel --web finds them next to itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
out=${2:-}
# emscripten's optimizer needs acorn, which Debian installs as a node module.
NODE_PATH=$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn$')")
export NODE_PATH
options=(-DWEB=ON -DCMAKE_BUILD_TYPE=Release)
[ -z "$out" ] || options+=("-DWEB_OUTPUT_DIR=$(realpath -m "$out")")
emcmake cmake -S "$top" -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
