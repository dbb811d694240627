#!/usr/bin/env bash
# How fast the x86 runner executes the real fixed part beside the native core: milliseconds per key
# for PgDn, Down and End, through the BIOS and with direct video, their ratio and the runner's
# instructions per second; then what unicorn charges for one guest store, which bounds that speed.
set -euo pipefail
build_dir=${1:?usage: runner_speed.sh BUILD_DIR}
ninja -C "$build_dir" runner_speed store_cost >/dev/null
"$build_dir/bench/runner_speed" 50
"$build_dir/bench/store_cost"
