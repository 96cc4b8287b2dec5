#!/usr/bin/env bash
# Builds the programs and runs the demo presentation in this terminal: the
# batch file VORTRAG.BAT with stapel, or with --shell the shell-script
# version demo/praesentation.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build demo
"$top/scripts/build.sh" "$top/build" -DBUILD_TESTING=OFF
export PATH="$top/build/bin:$PATH"
mkdir -p "$top/build/demo"
cd "$top/build/demo"
if [ "${1:-}" = "--shell" ]; then
    exec bash "$top/demo/praesentation.sh"
fi
exec stapel VORTRAG.BAT
