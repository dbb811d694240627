#!/usr/bin/env bash
# How fast the x86 runner executes the real fixed part: instructions per second and milliseconds per
# key, for PgDn and Down, through the BIOS and with direct video, by block and by instruction.
set -euo pipefail
build_dir=${1:?usage: runner_speed.sh BUILD_DIR}
ninja -C "$build_dir" runner_speed >/dev/null
"$build_dir/bench/runner_speed" 50
