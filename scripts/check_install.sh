#!/usr/bin/env bash
# Checks what a user gets: the install tree of a built tree, its manual
# pages and bash completion, a configure step without the test libraries,
# and the Debian package with lintian.
#   check_install.sh BUILD_DIR [--install-package]
# --install-package also installs the package with dpkg -i, runs the
# programs from the PATH and removes it again: for CI's throwaway machine,
# never done unless asked.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
install_package=no
[ "${2:-}" = --install-package ] && install_package=yes

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$build/CMakeCache.txt")
programs=(vsplay diaschau waehle pcrun vsf pcxmake)
[ -x "$build/bin/stapel" ] && programs+=(stapel)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "check_install: $*" >&2
    failures=$((failures + 1))
}

# A manual page renders without a warning in man, groff and mandoc.
check_page() {
    local page=$1 out
    out=$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1) || fail "man -l $page failed"
    [ -z "$out" ] || fail "man -l $page: $out"
    out=$(zcat -f "$page" | groff -ww -k -man -Tutf8 -z 2>&1) || fail "groff $page failed"
    [ -z "$out" ] || fail "groff $page: $out"
    out=$(zcat -f "$page" | mandoc -T lint 2>&1) || fail "mandoc $page: $out"
    [ -z "$out" ] || fail "mandoc $page: $out"
}

# The programs answer --version and --help from PREFIX/bin, without a terminal.
check_programs() {
    local bin=$1 p out
    for p in "${programs[@]}"; do
        out=$(setsid "$bin/$p" --version </dev/null) || fail "$bin/$p --version failed"
        [ "$out" = "$p (Präsentationswerkzeuge) $version" ] || fail "$bin/$p --version says '$out'"
        setsid "$bin/$p" --help </dev/null >/dev/null || fail "$bin/$p --help failed"
    done
}

echo "check_install: install tree"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for p in "${programs[@]}"; do
    for f in "bin/$p" "share/man/man1/$p.1" "share/man/de/man1/$p.1" "share/bash-completion/completions/$p"; do
        [ -e "$prefix/$f" ] || fail "missing $f"
    done
    [ -e "$prefix/share/man/man1/$p.1" ] && check_page "$prefix/share/man/man1/$p.1"
    [ -e "$prefix/share/man/de/man1/$p.1" ] && check_page "$prefix/share/man/de/man1/$p.1"
done
demo=$prefix/share/$name/demo
for f in DEMO.VSF show.txt titel.pcx demo_film.txt; do
    [ -f "$demo/$f" ] || fail "missing demo file $f"
done
[ -x "$demo/praesentation.sh" ] || fail "demo script not executable"
(cd "$demo" && "$prefix/bin/pcxmake" check SHOW.TXT >/dev/null) || fail "the installed demo show does not check"
check_programs "$prefix/bin"

completions=$(bash -c 'source "$1"; COMP_WORDS=(pcrun --ti); COMP_CWORD=1; _pw_pcrun; echo "${COMPREPLY[*]}"
                       COMP_WORDS=(pcxmake convert a.png b.pcx --v); COMP_CWORD=4; _pw_pcxmake; echo "${COMPREPLY[*]}"' \
                  _ "$prefix/share/bash-completion/completions/pcrun")
[ "$completions" = $'--timeout --time\n--vga256 --vga16' ] || fail "bash completion gives '$completions'"

echo "check_install: configure without the test libraries"
cmake -S "$top" -B "$work/no-tests" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/no-tests.log" 2>&1 ||
    { cat "$work/no-tests.log" >&2; fail "configure with BUILD_TESTING=OFF failed"; }

echo "check_install: Debian package"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/*.deb)
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { grep -v '^running with root privileges' "$work/lintian.log" >&2; fail "lintian finds fault with $deb"; }
# The programs open libchafa themselves, where dpkg-shlibdeps does not look.
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libchafa0*) ;; *) fail "the package does not depend on libchafa0: $depends" ;; esac

if [ "$install_package" = yes ]; then
    echo "check_install: dpkg -i"
    [ "$(id -u)" -eq 0 ] || { echo "check_install: --install-package needs root" >&2; exit 1; }
    dpkg -i "$deb" >/dev/null
    check_programs /usr/bin
    [ "$(command -v waehle)" = /usr/bin/waehle ] || fail "waehle is not on the PATH"
    man -w vsplay >/dev/null || fail "man does not find vsplay"
    dpkg -r "$name" >/dev/null
fi

[ "$failures" -eq 0 ] || { echo "check_install: $failures faults" >&2; exit 1; }
echo "check_install: all good"
