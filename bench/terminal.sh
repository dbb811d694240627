#!/usr/bin/env bash
# lectern show on a terminal beside less: bytes written per key, key-to-screen latency, and the
# processor time of ten seconds idle and ten seconds of auto-scroll, for the native core and the x86
# runner. Takes about a minute and a half.
set -euo pipefail
build_dir=${1:?usage: terminal.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
ninja -C "$build_dir" lectern terminal_bench >/dev/null
"$build_dir/bench/terminal_bench" "$build_dir/lectern" "$here/docs/manual.txt"
