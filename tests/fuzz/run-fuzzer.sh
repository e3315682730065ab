#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:
#   run-fuzzer.sh <executable> <seed corpus> <dictionary or -> <work dir> <seconds> [libFuzzer flags...]
# The seeds are read but never written: inputs the run finds go to
# <work dir>/corpus, crashes and other faults to <work dir>/artifacts. The
# exit status is the fuzzer's: nonzero when an input broke an invariant.
set -euo pipefail

exe=$1 seeds=$2 dict=$3 work=$4 seconds=$5
shift 5

mkdir -p "$work/corpus" "$work/artifacts"
args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ "$dict" != - ] && args+=(-dict="$dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$exe" "${args[@]}" "$@" "$work/corpus" "$seeds"
