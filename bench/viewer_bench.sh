#!/usr/bin/env bash
# The viewer under the x86 runner: instructions per redraw, scroll and PgDn, the fixed part's size,
# the stack over the deepest paths, and the deepest stack over every behaviour scenario.
set -euo pipefail
build_dir=${1:?usage: viewer_bench.sh BUILD_DIR}
ninja -C "$build_dir" viewer_bench viewer_tests >/dev/null

# Every scenario's x86 run appends its lowest SP and its test's name to the report.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
shards=$(nproc 2>/dev/null || echo 2)
pids=()
for ((shard = 0; shard < shards; ++shard)); do
    LECTERN_STACK_REPORT="$report" GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
        "$build_dir/tests/viewer_tests" --gtest_brief=1 >/dev/null &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || {
        echo "viewer_bench: the behaviour scenarios failed; the stack figure needs them passing" >&2
        exit 1
    }
done
"$build_dir/bench/viewer_bench" "$report"
