#!/bin/bash
# CPU time and wake-ups of the programs while they wait: each runs in a tmux
# pane of its own, is left waiting, and its share of one core and its
# wake-ups (times its threads were put on a CPU, from schedstat) over
# SECONDS are printed against the goal of at most one wake-up a second and
# under 0.01 % of a core.
#
#   waehle JN                 waiting for a key
#   vsplay, paused            Space pressed while the film runs
#   vsplay, in a long delay   a film whose delay lasts longer than the run
#   diaschau, a picture       in the terminal (no display): a picture for 60 s
#
# The window's figures come from bench/window_idle_cpu.py.
#
# Usage: bench/idle_cpu.sh BIN_DIR [SECONDS]
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [SECONDS]}" && pwd)
secs=${2:-10}
sock="bench-idle-$$"
work=$(mktemp -d)
tmux_() { tmux -L "$sock" -f /dev/null "$@"; }
socket_path=
trap 'tmux_ kill-server 2>/dev/null || true; [ -z "$socket_path" ] || rm -f "$socket_path"; rm -rf "$work"' EXIT

# Films from their text: a picture and a pause point, and one with a
# delay of 1000 x 64 ms.
printf 'fwd text 0 0 07 "paused"\nboth delay 1\nfwd text 0 1 07 "on"\nboth delay 1000\n' >"$work/pause.txt"
printf 'fwd text 0 0 07 "waiting"\nboth delay 1000\nfwd text 0 1 07 "done"\n' >"$work/delay.txt"
"$bin/vsf" make "$work/pause.txt" "$work/PAUSE.VSF"
"$bin/vsf" make "$work/delay.txt" "$work/DELAY.VSF"
"$bin/pcxmake" demo "$work" >/dev/null
printf 'TITEL.PCX 60\r\n' >"$work/show1.txt"

# Fields of /proc/PID/task/*/schedstat: run time (ns), wait time, timeslices.
sched() {
    local pid=$1 run=0 slices=0 t a c
    for t in /proc/"$pid"/task/*/schedstat; do
        read -r a _ c <"$t"
        run=$((run + a))
        slices=$((slices + c))
    done
    echo "$run $slices"
}

measure() {
    local what=$1 cmd=$2 keys=${3:-}
    tmux_ kill-server 2>/dev/null || true
    tmux_ new-session -d -x 80 -y 25 -c "$work" "exec env -u DISPLAY -u WAYLAND_DISPLAY $cmd"
    socket_path=$(tmux_ display-message -p '#{socket_path}')
    local pid
    pid=$(tmux_ display-message -p '#{pane_pid}')
    # Give it a moment to set up the terminal and draw before measuring.
    sleep 0.5
    [ -z "$keys" ] || tmux_ send-keys "$keys"
    sleep 0.5
    local s0 s1 start end
    s0=$(sched "$pid")
    start=$(date +%s.%N)
    sleep "$secs"
    s1=$(sched "$pid")
    end=$(date +%s.%N)
    awk -v what="$what" -v a="$s0" -v b="$s1" -v s="$start" -v e="$end" 'BEGIN {
        split(a, x, " "); split(b, y, " ")
        wall = e - s; ns = y[1] - x[1]; wakes = y[2] - x[2]
        printf "%-26s %.2f s: %d wake-ups (%.2f a second, goal <= 1), %.4f %% of one core (goal < 0.01 %%)\n",
               what, wall, wakes, wakes / wall, 100 * ns / 1e9 / wall
    }'
    tmux_ kill-server 2>/dev/null || true
}

measure "waehle JN" "$bin/waehle JN"
measure "vsplay, paused" "$bin/vsplay PAUSE" Space
measure "vsplay, in a long delay" "$bin/vsplay DELAY"
measure "diaschau, a picture (text)" "$bin/diaschau SHOW1.TXT"
