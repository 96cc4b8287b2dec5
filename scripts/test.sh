#!/usr/bin/env bash
# Runs the checks of lint.sh, then builds everything and runs every test:
# once as built for use (warnings as errors; with the browser build in
# build-web, whose page the browser tests open), once under
# AddressSanitizer and UndefinedBehaviorSanitizer, the PC's and the
# player's unit tests under ThreadSanitizer, and all once more built by
# clang with its warnings as errors. Then checks the install tree
# and the Debian package (scripts/check_install.sh); INSTALL_PACKAGE=yes
# (CI's throwaway machine) also installs the package with dpkg -i.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build test package web
jobs=$(nproc)

# The quick checks first: a finding fails before the long builds.
"$top/scripts/lint.sh"

"$top/scripts/build.sh" "$top/build" -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS=-Werror
"$top/scripts/build_web.sh" "$top/build-web" "$top/build/bin/web"
(cd "$top/build" && ctest --output-on-failure -j"$jobs" --timeout 300)

"$top/scripts/build.sh" "$top/build-asan" -DBUILD_TESTING=ON -DSANITIZE=ON
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" --timeout 600)

"$top/scripts/build.sh" "$top/build-tsan" -DSANITIZE_THREAD=ON --target tests_pc tests_player
(cd "$top/build-tsan" && TSAN_OPTIONS=halt_on_error=1 \
    ctest --output-on-failure -j"$jobs" --timeout 600 -L '^(pc|player)$')

# The other compiler, its warnings as errors: what one lets pass the other
# may not.
"$top/scripts/build.sh" "$top/build-clang" -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-Werror
(cd "$top/build-clang" && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${INSTALL_PACKAGE:-no}" = yes ]; then
    "$top/scripts/check_install.sh" "$top/build" --install-package
else
    "$top/scripts/check_install.sh" "$top/build"
fi
