#!/usr/bin/env bash
# What paging costs a reader at a terminal: 150 PgDn/PgUp pairs typed into `lectern show` in a tmux
# pane, once on the native core and once with --emulate on the x86 runner, and the processor time
# each run of lectern spends on them (then on one End, whose footer tells that every key is done),
# with the ratio of the two. Both runs take the same 300 full lines.
set -euo pipefail
build_dir=${1:?usage: show_keys.sh BUILD_DIR}
pairs=${2:-150}
ninja -C "$build_dir" lectern >/dev/null
lectern=$(cd "$build_dir" && pwd)/lectern

scratch=$(mktemp -d)
# A tmux server of its own for each run, so that one run's server is gone before the next starts.
socket=""
trap '[ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
document="$scratch/lines.txt"
for ((line = 1; line <= 300; ++line)); do
    printf 'Line %d abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n' "$line" |
        cut -c1-80
done >"$document"

# Processor time of a process in nanoseconds: the scheduler's own figure, finer than the clock ticks
# of /proc/PID/stat.
cpu_nanoseconds() { cut -d' ' -f1 "/proc/$1/schedstat"; }

# Waits up to 60 s for the pane's last row to hold the text.
wait_for_footer() {
    local text=$1 screen
    for ((tries = 0; tries < 600; ++tries)); do
        if ! screen=$(tmux -L "$socket" capture-pane -p 2>/dev/null); then
            echo "show_keys: lectern show $options ended before its footer showed $text" >&2
            return 1
        fi
        if tail -1 <<<"$screen" | grep -qF -- "$text"; then
            return 0
        fi
        sleep 0.1
    done
    echo "show_keys: the footer of lectern show $options never showed $text" >&2
    return 1
}

# Sets `spent` to the processor time in nanoseconds that the keys cost one run of show with the
# given options.
measure() {
    options="$*"
    socket="lectern-show-keys-$$-$RANDOM"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "exec $lectern show $document $options"
    wait_for_footer "Row=0001"
    local process before after
    process=$(tmux -L "$socket" display -p '#{pane_pid}')
    before=$(cpu_nanoseconds "$process")
    local keys=()
    for ((pair = 0; pair < pairs; ++pair)); do
        keys+=(PgDn PgUp)
    done
    tmux -L "$socket" send-keys "${keys[@]}" End
    wait_for_footer "Row=0278"
    after=$(cpu_nanoseconds "$process")
    tmux -L "$socket" kill-server
    socket=""
    spent=$((after - before))
}

measure
native=$spent
measure --emulate
emulated=$spent
awk -v pairs="$pairs" -v native="$native" -v emulated="$emulated" 'BEGIN {
    printf "show in a tmux pane, %d PgDn/PgUp pairs and an End: processor seconds\n", pairs
    printf "  native core %8.3f   x86 runner (--emulate) %8.3f   ratio %.0fx\n",
        native / 1e9, emulated / 1e9, emulated / native
}'
