#!/usr/bin/env bash
# Runs each fuzz target of a LECTERN_FUZZ build from its seed corpus, either for a time or for a
# fixed number of runs with a fixed seed (what CI does, so that it stays short and repeatable).
#   run_fuzzers.sh BUILD_DIR seconds N   each target for N seconds, adding to BUILD_DIR/fuzz/corpus
#   run_fuzzers.sh BUILD_DIR runs N      each target for N runs, -seed=1, from the seeds alone
# Inputs that fail are written to BUILD_DIR/fuzz/findings; the seeds in tests/fuzz/corpus are only
# read. Exits non-zero when a target fails.
set -euo pipefail
build_dir=${1:?usage: run_fuzzers.sh BUILD_DIR seconds|runs N}
mode=${2:?usage: run_fuzzers.sh BUILD_DIR seconds|runs N}
amount=${3:?usage: run_fuzzers.sh BUILD_DIR seconds|runs N}
source_dir=$(cd "$(dirname "$0")" && pwd)
findings="$build_dir/fuzz/findings"
mkdir -p "$findings"

# The committed images carry the fixed part of the day they were made; the reader also gets images
# of this build's own, which it shows natively, from the same fixtures.
fresh_seeds="$build_dir/fuzz/fresh-seeds"
rm -rf "$fresh_seeds"
"$build_dir/tests/fuzz/make_seeds" "$fresh_seeds"

status=0
for target in builder reader native_core; do
    # Documents for the builder and the core, whole images for the reader; the core's runs grow
    # with the document, so its inputs are kept shorter.
    case "$target" in
    builder) options=(-dict="$source_dir/markup.dict" -max_len=8192) ;;
    reader) options=(-max_len=16384) ;;
    native_core) options=(-dict="$source_dir/markup.dict" -max_len=4096) ;;
    esac
    case "$mode" in
    seconds)
        corpus="$build_dir/fuzz/corpus/$target"
        mkdir -p "$corpus"
        limits=(-max_total_time="$amount")
        ;;
    runs)
        # A fresh, empty first folder: what the fuzzer adds goes there, and only the seeds are read.
        corpus=$(mktemp -d)
        limits=(-runs="$amount" -seed=1)
        ;;
    *)
        echo "run_fuzzers.sh: the mode is 'seconds' or 'runs', not '$mode'" >&2
        exit 2
        ;;
    esac
    log="$build_dir/fuzz/$target.log"
    # A native run that takes the rules' longest runaway on every key can take seconds; a minute
    # means it is stuck.
    if "$build_dir/tests/fuzz/${target}_fuzzer" "${limits[@]}" "${options[@]}" -timeout=60 \
        -artifact_prefix="$findings/$target-" -print_final_stats=1 "$corpus" "$source_dir/corpus/$target" "$fresh_seeds/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        printf 'fuzz %-12s %9s runs  ok\n' "$target" "$runs"
    else
        printf 'fuzz %-12s FAILED: see %s and %s\n' "$target" "$log" "$findings" >&2
        status=1
    fi
    [ "$mode" = runs ] && rm -rf "$corpus"
done
exit $status
