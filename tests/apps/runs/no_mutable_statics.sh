#!/bin/sh
# The programs keep their state in the run they belong to: no object of the
# given libraries may lie in writable data (constants lie in read-only
# sections). Lists each one found and fails.
set -eu
found=$(objdump -t "$@" |
    awk '$3 == "O" || $2 == "O" { print }' |
    grep -E '[[:space:]]\.(data|bss|tdata|tbss)(\.|[[:space:]])' |
    grep -vE '[[:space:]]\.data\.rel\.ro' |
    grep -vE '[[:space:]](DW\.ref\.|_*asan|__odr_asan|__sancov|__ubsan)' || true)
if [ -n "$found" ]; then
    echo "mutable objects at file scope or function-local statics:"
    echo "$found" | awk '{ print $NF }' | c++filt
    exit 1
fi
