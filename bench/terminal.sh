#!/usr/bin/env bash
# lectern show on a terminal beside less: bytes written per key, key-to-screen latency, and the
# processor time of ten seconds idle and ten seconds of auto-scroll, for the native core and the x86
# runner, on the GPL-3 text that Debian's base-files ships (a document nobody here wrote) in an 80x25
# pseudo-terminal with a tmux pane's terminal type. The text's blank lines are taken out, so that a
# one-line move brings in a line of text in both programs (their windows differ by a row, and on
# the text as it stands one brings in a blank line where the other brings in text). Takes about a
# minute and a half.
set -euo pipefail
build_dir=${1:?usage: terminal.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
ninja -C "$build_dir" lectern terminal_bench >/dev/null
document=/usr/share/common-licenses/GPL-3
[ -r "$document" ] || document="$here/docs/manual.txt"
text=$(mktemp --suffix=.txt)
trap 'rm -f "$text"' EXIT
grep -v '^[[:space:]]*$' "$document" >"$text"
echo "beside $(less --version | head -1)"
echo "the text: $document without its blank lines"
"$build_dir/bench/terminal_bench" "$build_dir/lectern" "$text" tmux-256color
