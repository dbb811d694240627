#!/usr/bin/env bash
# The manual's web page in headless chromium: its size, the time to its first screen, and the
# processor time of twice ten seconds idle and ten seconds of auto-scroll, with the text layer and
# without it, beside a plain-text page of the same document. Takes about a minute and a half.
set -euo pipefail
build_dir=${1:?usage: web_page.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
ninja -C "$build_dir" lectern web_bench >/dev/null
page=$(mktemp --suffix=.html)
trap 'rm -f "$page"' EXIT
"$build_dir/lectern" html "$here/docs/manual.txt" -o "$page" --force --title "Lectern user manual"
"$build_dir/bench/web_bench" "$page" "$here/docs/manual.txt"
