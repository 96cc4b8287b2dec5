#!/bin/bash
# CPU time bin/waehle uses while it waits for a key: starts `waehle JN` in a
# tmux pane of its own, lets it wait, and prints its share of one core.
#
# Usage: bench/idle_cpu.sh BIN_DIR [SECONDS]
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [SECONDS]}" && pwd)
secs=${2:-10}
sock="bench-idle-$$"
tmux_() { tmux -L "$sock" -f /dev/null "$@"; }
socket_path=
trap 'tmux_ kill-server 2>/dev/null || true; [ -z "$socket_path" ] || rm -f "$socket_path"' EXIT

tmux_ new-session -d -x 80 -y 25 "exec $bin/waehle JN"
socket_path=$(tmux_ display-message -p '#{socket_path}')
pid=$(tmux_ display-message -p '#{pane_pid}')
# Give it a moment to set up the terminal before measuring.
sleep 0.5

hz=$(getconf CLK_TCK)
cpu_ticks() {
    # Fields 14 and 15 of /proc/PID/stat (utime, stime), counted after the
    # command name, which is in parentheses and may contain blanks.
    local stat
    stat=$(<"/proc/$pid/stat")
    stat=${stat##*) }
    set -- $stat
    echo $(( ${12} + ${13} ))
}

# The clock ticks of /proc/PID/stat are coarse (10 ms); the scheduler's
# run time of every thread, in nanoseconds, shows what lies below them.
run_ns() {
    local total=0 t
    for t in /proc/"$pid"/task/*/schedstat; do
        read -r ns _ <"$t"
        total=$((total + ns))
    done
    echo "$total"
}

t0=$(cpu_ticks)
n0=$(run_ns)
start=$(date +%s.%N)
sleep "$secs"
t1=$(cpu_ticks)
n1=$(run_ns)
end=$(date +%s.%N)

awk -v d="$((t1 - t0))" -v hz="$hz" -v ns="$((n1 - n0))" -v s="$start" -v e="$end" 'BEGIN {
    wall = e - s
    printf "waehle waiting %.2f s: utime+stime %.3f s = %.3f %% of one core (goal < 0.1 %%)\n",
           wall, d / hz, 100 * d / hz / wall
    printf "  scheduler run time %.6f s = %.4f %% of one core\n", ns / 1e9, 100 * ns / 1e9 / wall
}'
tmux_ send-keys j
