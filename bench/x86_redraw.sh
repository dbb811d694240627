#!/usr/bin/env bash
# The real fixed part under the x86 runner: x86 instructions per full redraw (PgDn) and per one-line
# scroll (Down), through the BIOS and with direct video, and the processor time each takes.
set -euo pipefail
build_dir=${1:?usage: x86_redraw.sh BUILD_DIR}
ninja -C "$build_dir" x86_benchmark >/dev/null
"$build_dir/tests/x86/x86_benchmark" 50
