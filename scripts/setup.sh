#!/usr/bin/env bash
# Installs the Debian packages that one or more uses need, and nothing else:
#   setup.sh [build] [demo] [test] [package] [web]      (no word: build)
# build: compiler, CMake and the programs' libraries; demo: what the demo
# needs in a real terminal; test: the test libraries and tools, the
# end-to-end drivers and the checkers of lint.sh; package: cpack's Debian
# package and its checks; web: the browser build (emscripten and the acorn
# its optimizer needs) and the browser its tests drive. test also makes the
# German locale the message tests run in (de_DE.UTF-8) when it is missing.
# Does nothing when all are there.
set -euo pipefail

build=(
    build-essential cmake pkg-config gettext
    libsdl2-dev libx11-dev libpng-dev libncurses-dev libvterm-dev libgif-dev libchafa-dev
    libimagequant-dev libavformat-dev libavcodec-dev libswscale-dev
    unifont scdoc
)
demo=(
    xfonts-base
)
test=(
    libgtest-dev libgmock-dev libbenchmark-dev libsdl2-image-dev clang ninja-build
    tmux xvfb xauth xdotool x11-utils imagemagick feh xterm rxvt-unicode xfonts-base chafa timg
    python3 python3-pil ffmpeg
    python3-pyte asciinema vim-tiny procps
    clang-format clang-tidy cppcheck shellcheck pyflakes3
    locales
)
package=(
    dpkg-dev file
    man-db groff mandoc lintian
)
web=(
    emscripten node-acorn chromium python3-websocket
)

[ $# -gt 0 ] || set -- build
packages=()
for use in "$@"; do
    case $use in
        build) packages+=("${build[@]}") ;;
        demo) packages+=("${demo[@]}") ;;
        test) packages+=("${test[@]}") ;;
        package) packages+=("${package[@]}") ;;
        web) packages+=("${web[@]}") ;;
        *) echo "usage: setup.sh [build] [demo] [test] [package] [web]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    echo "setup: generating the locale de_DE.UTF-8"
    "${sudo[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen
fi
