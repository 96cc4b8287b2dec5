#!/usr/bin/env bash
# Builds the programs and runs the demo presentation in this terminal.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build demo
"$top/scripts/build.sh" "$top/build" -DBUILD_TESTING=OFF
export PATH="$top/build/bin:$PATH"
mkdir -p "$top/build/demo"
cd "$top/build/demo"
exec bash "$top/demo/praesentation.sh"
