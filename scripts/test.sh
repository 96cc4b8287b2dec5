#!/usr/bin/env bash
# Runs the checks of lint.sh, then builds everything and runs every test:
# once as built for use (warnings as errors; with the browser build in
# build-web, whose page the browser tests open), once under
# AddressSanitizer and UndefinedBehaviorSanitizer, the PC's and the
# player's unit tests under ThreadSanitizer, and all once more compiled by
# clang with its warnings as errors. Then checks the install tree
# and the Debian package (scripts/check_install.sh); INSTALL_PACKAGE=yes
# (CI's throwaway machine) also installs the package with dpkg -i.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build test package web
jobs=$(nproc)
# step NAME COMMAND...: runs COMMAND and prints the seconds it took, so that a
# slow run shows which step it lost its time in.
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "test.sh: step $name took $((SECONDS - start)) s"
}

# The quick checks first: a finding fails before the long builds.
step lint "$top/scripts/lint.sh"

step build "$top/scripts/build.sh" "$top/build" -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS=-Werror
step build-web "$top/scripts/build_web.sh" "$top/build-web" "$top/build/bin/web"
# Two tests a core: the end-to-end tests spend most of their time waiting
# for the programs' real time (a picture's seconds, a film's pause).
(cd "$top/build" && step ctest ctest --output-on-failure -j$((jobs * 2)) --timeout 300)

# The trees after the first are built as unity builds (a few files compiled
# as one), which takes half the time; the first, which the package comes
# from, is built file by file as a developer's is.
step build-asan "$top/scripts/build.sh" "$top/build-asan" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF -DSANITIZE=ON \
    -DCMAKE_UNITY_BUILD=ON
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    step ctest-asan ctest --output-on-failure -j"$jobs" --timeout 600)

step build-tsan "$top/scripts/build.sh" "$top/build-tsan" -DSANITIZE_THREAD=ON -DCMAKE_UNITY_BUILD=ON \
    --target tests_pc tests_player
(cd "$top/build-tsan" && TSAN_OPTIONS=halt_on_error=1 \
    step ctest-tsan ctest --output-on-failure -j"$jobs" --timeout 600 -L '^(pc|player)$')

# The other compiler, its warnings as errors: what one lets pass the other
# may not. Compiled, not run: its tests are those the two runs above made.
step build-clang "$top/scripts/build.sh" "$top/build-clang" -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_UNITY_BUILD=ON

if [ "${INSTALL_PACKAGE:-no}" = yes ]; then
    step check_install "$top/scripts/check_install.sh" "$top/build" --install-package
else
    step check_install "$top/scripts/check_install.sh" "$top/build"
fi
echo "test.sh: all steps took $SECONDS s"
