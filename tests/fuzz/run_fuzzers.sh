#!/usr/bin/env bash
# Runs each fuzz target of a LECTERN_FUZZ build from its seed corpus: for a time or a number of
# executions on several workers at once, or for a fixed number of runs with a fixed seed (what CI
# does, so that it stays short and repeatable).
#   run_fuzzers.sh BUILD_DIR seconds N      each target for N seconds
#   run_fuzzers.sh BUILD_DIR executions N   each target until its workers have made N executions
#   run_fuzzers.sh BUILD_DIR runs N         each target for N runs, -seed=1, from the seeds alone
# The first two run FUZZ_WORKERS processes per target (one per core unless set) and merge what they
# found into BUILD_DIR/fuzz/corpus, which the next run starts from. Inputs that fail are written to
# BUILD_DIR/fuzz/findings; the seeds in tests/fuzz/corpus are only read. Exits non-zero when a
# target fails.
set -euo pipefail
usage="usage: run_fuzzers.sh BUILD_DIR seconds|executions|runs N"
build_dir=$(cd "${1:?$usage}" && pwd)
mode=${2:?$usage}
amount=${3:?$usage}
workers=${FUZZ_WORKERS:-$(nproc 2>/dev/null || echo 1)}
source_dir=$(cd "$(dirname "$0")" && pwd)
fuzz_dir="$build_dir/fuzz"
findings="$fuzz_dir/findings"
mkdir -p "$findings"

case "$mode" in
seconds | executions | runs) ;;
*)
    echo "run_fuzzers.sh: the mode is 'seconds', 'executions' or 'runs', not '$mode'" >&2
    exit 2
    ;;
esac
if ! [[ "$amount" =~ ^[1-9][0-9]*$ && "$workers" =~ ^[1-9][0-9]*$ ]]; then
    echo "run_fuzzers.sh: N ('$amount') and FUZZ_WORKERS ('$workers') are whole numbers above 0" >&2
    exit 2
fi

# The committed images carry the fixed part of the day they were made; the reader also gets images
# of this build's own, which it shows natively, from the same fixtures.
fresh_seeds="$fuzz_dir/fresh-seeds"
rm -rf "$fresh_seeds"
"$build_dir/tests/fuzz/make_seeds" "$fresh_seeds"

# The executions a run's logs report, summed over its workers.
executions_in() {
    sed -n 's/^stat::number_of_executed_units: *//p' "$@" | awk '{ total += $1 } END { print total + 0 }'
}

status=0
for target in builder reader native_core text; do
    fuzzer="$build_dir/tests/fuzz/${target}_fuzzer"
    # Documents for the builder and the core, whole images for the reader; the core's runs grow
    # with the document, so its inputs are kept shorter.
    case "$target" in
    builder | text) options=(-dict="$source_dir/markup.dict" -max_len=8192) ;;
    reader) options=(-max_len=16384) ;;
    native_core) options=(-dict="$source_dir/markup.dict" -max_len=4096) ;;
    esac
    # A native run that takes the rules' longest runaway on every key can take seconds; a minute
    # means it is stuck.
    options+=(-timeout=60 -artifact_prefix="$findings/$target-" -print_final_stats=1)
    seeds=("$source_dir/corpus/$target" "$fresh_seeds/$target")
    logs="$fuzz_dir/logs/$target"
    rm -rf "$logs"
    mkdir -p "$logs"
    started=$SECONDS

    if [ "$mode" = runs ]; then
        # A fresh, empty first folder: what the fuzzer adds goes there, and only the seeds are read.
        scratch=$(mktemp -d)
        "$fuzzer" -runs="$amount" -seed=1 "${options[@]}" "$scratch" "${seeds[@]}" >"$logs/fuzz-0.log" 2>&1 ||
            failed=1
        rm -rf "$scratch"
    else
        kept="$fuzz_dir/corpus/$target"
        found="$fuzz_dir/found/$target"
        rm -rf "$found"
        mkdir -p "$kept" "$found"
        if [ "$mode" = seconds ]; then
            limits=(-max_total_time="$amount")
        else
            limits=(-runs=$(((amount + workers - 1) / workers)))
        fi
        # The workers share the first folder, where each puts what it finds and reads what the
        # others found; each writes its log as fuzz-N.log in the folder it runs in.
        (cd "$logs" && "$fuzzer" -jobs="$workers" -workers="$workers" "${limits[@]}" "${options[@]}" \
            "$found" "$kept" "${seeds[@]}" >"$logs/jobs.log" 2>&1) || failed=1
        # The kept corpus takes only what adds to its own coverage.
        "$fuzzer" -merge=1 "${options[@]}" "$kept" "$found" >"$logs/merge.log" 2>&1 || failed=1
        rm -rf "$found"
    fi

    executions=$(executions_in "$logs"/fuzz-*.log)
    seconds=$((SECONDS - started))
    if [ -n "${failed:-}" ]; then
        printf 'fuzz %-12s FAILED: see %s and %s\n' "$target" "$logs" "$findings" >&2
        status=1
    elif [ "$mode" = runs ]; then
        printf 'fuzz %-12s %10s executions  ok\n' "$target" "$executions"
    else
        # The rate over the whole step, the merge included, on all the workers together.
        printf 'fuzz %-12s %10s executions in %5s s, %7s/s on %s workers  ok\n' "$target" "$executions" \
            "$seconds" $((executions / (seconds > 0 ? seconds : 1))) "$workers"
    fi
    unset failed
done
exit $status
