#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:
#   run-fuzzer.sh <executable> <seed corpus> <dictionary or -> <work dir> <seconds> [libFuzzer flags...]
# The seeds are read but never written: inputs the run finds go to
# <work dir>/corpus, crashes and other faults to <work dir>/artifacts. With
# -fork=N among the flags the run uses N processes, which all add to that
# corpus. The fuzzer's output is also kept in <work dir>/fuzz.log, and the
# run's final figures (executions, rate, coverage) in one line printed at the
# end and kept in <work dir>/summary.txt. The exit status is the fuzzer's:
# nonzero when an input broke an invariant.
set -euo pipefail

exe=$1 seeds=$2 dict=$3 work=$4 seconds=$5
shift 5

mkdir -p "$work/corpus" "$work/artifacts"
args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ "$dict" != - ] && args+=(-dict="$dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"$exe" "${args[@]}" "$@" "$work/corpus" "$seeds" < /dev/null 2>&1 | tee "$work/fuzz.log" || status=$?

# The run's figures from its output. One process prints status lines
#   #<runs>\t<event> cov: <edges> ft: <features> corp: <inputs>/<size> ... exec/s: <rate> ...
# then "Done <runs> runs in <seconds> second(s)" and its final stats
# (stat::number_of_executed_units, stat::average_exec_per_sec).
# Fork mode's parent prints
#   #<runs>: cov: <edges> ft: <features> corp: <inputs> exec/s <last job's rate> ... time: <seconds>s ...
# (a failing job's own log, with lines of the first kind, may follow), so
# there the last such line counts and the rate is its runs over its time.
awk -v name="$(basename "$work")" -v seconds="$seconds" -v status="$status" '
    function field(key,    i) {
        for (i = 2; i < NF; ++i)
            if ($i == key) return $(i + 1)
        return ""
    }
    /^#[0-9]+: cov: / {
        fork = 1
        runs = substr($1, 2); sub(/:$/, "", runs)
        cov = field("cov:"); ft = field("ft:"); corp = field("corp:")
        elapsed = field("time:"); sub(/s$/, "", elapsed)
        rate = elapsed > 0 ? int(runs / elapsed) : 0
        next
    }
    fork { next }
    /^#[0-9]+\t/ && / cov: / {
        runs = substr($1, 2)
        cov = field("cov:"); ft = field("ft:"); corp = field("corp:"); sub(/\/.*/, "", corp)
    }
    /^Done [0-9]+ runs in [0-9]+ second/ { elapsed = $5 }
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    END {
        if (elapsed == "") elapsed = seconds
        if (rate == "") rate = elapsed > 0 ? int(runs / elapsed) : 0
        printf "%s: %s executions in %s s (%s/s), coverage %s edges, %s features, corpus %s inputs%s\n",
            name, runs == "" ? 0 : runs, elapsed, rate, cov == "" ? "?" : cov, ft == "" ? "?" : ft,
            corp == "" ? "?" : corp, status == 0 ? "" : ", FAILED (status " status ")"
    }' "$work/fuzz.log" | tee "$work/summary.txt"
exit "$status"
