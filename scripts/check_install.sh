#!/usr/bin/env bash
# Checks what a user gets: the install tree of a built tree, its manual
# pages and bash completion, a configure step without the test libraries,
# the Debian package with lintian, and that a second build tree of the same
# commit makes the same package, byte for byte.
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

# The pages carry the date of the last commit, not of the build.
if commit_time=$(git -C "$top" log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ] &&
    [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    day=$(date -u -d "@$commit_time" +%Y-%m-%d)
    grep -q "^\.TH .*\"$day\"" "$prefix/share/man/man1/vsf.1" ||
        fail "vsf.1 is not dated $day, the last commit's day: $(grep '^\.TH' "$prefix/share/man/man1/vsf.1")"
fi

completions=$(bash --norc -c 'shopt -u extglob; source "$1"; COMP_WORDS=(pcrun --ti); COMP_CWORD=1; _pw_pcrun; echo "${COMPREPLY[*]}"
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
# The programs open libchafa and FFmpeg's libraries themselves, where
# dpkg-shlibdeps does not look.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libchafa0 libavformat libavcodec libswscale libavutil; do
    case "$depends" in *"$lib"*) ;; *) fail "the package does not depend on $lib: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] || fail "the package does not recommend bash-completion"

echo "check_install: the same package from a second build tree"
# Configured as the first tree was (build type, generator, flags): two
# builds of one commit with the same tools and settings.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
generator=$(sed -n 's/^CMAKE_GENERATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx_flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
# The browser build is a tree of its own (scripts/build_web.sh); the second
# package gets the same web files, so that the comparison is of this tree's
# programs, pages and data.
copy_web_build() {
    [ ! -d "$build/bin/web" ] || { mkdir -p "$work/again/bin" && cp -a "$build/bin/web" "$work/again/bin/"; }
}
if ! { cmake -S "$top" -B "$work/again" -G "$generator" -DCMAKE_BUILD_TYPE="$build_type" \
            -DCMAKE_CXX_FLAGS="$cxx_flags" -DBUILD_TESTING=OFF \
            >"$work/again.log" 2>&1 &&
        cmake --build "$work/again" -j"$(nproc)" >>"$work/again.log" 2>&1 &&
        copy_web_build &&
        (cd "$work/again" && cpack -G DEB -B "$work/package-again" >>"$work/again.log" 2>&1); }; then
    tail -20 "$work/again.log" >&2
    fail "the second build failed"
fi
again=$(ls "$work"/package-again/*.deb 2>/dev/null || true)
[ -n "$again" ] || fail "the second build tree made no package"
if [ -n "$again" ] && ! cmp -s "$deb" "$again"; then
    fail "two builds of one commit give different packages"
    for n in 1 2; do
        d=$deb
        [ $n = 2 ] && d=$again
        mkdir -p "$work/cmp$n"
        dpkg-deb --fsys-tarfile "$d" | tar -tv --full-time >"$work/cmp$n.list"
        dpkg-deb -x "$d" "$work/cmp$n/data"
        dpkg-deb -e "$d" "$work/cmp$n/control"
    done
    diff "$work/cmp1.list" "$work/cmp2.list" >&2 || true
    diff -r "$work/cmp1" "$work/cmp2" >&2 || true
fi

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
