#!/usr/bin/env bash
# Runs each libFuzzer target of the test build (build/test, as scripts/test.sh
# makes it) for longer than the test suite does, growing its working corpus
# in build/test/tests/fuzz/corpus-<name>/. Usage:
#   bash scripts/fuzz.sh [seconds per target, default 300] [target names...]
# Environment:
#   QV_FUZZ_JOBS  targets run at once (default 1); each run is one process
#                 on one core, so this is the number of cores used.
#   QV_FUZZ_CPUS  cores to pin the runs to (a taskset list such as "2,3");
#                 run k of a batch takes the k-th core of the list.
# Each target's output goes to build/test/tests/fuzz/fuzz-<name>.log, what
# it finds to build/test/tests/fuzz/findings-<name>/; the script ends with
# one line a target (its runs, its rate per second of the clock as libFuzzer
# gives it, and its rate per second of the processor time it was given,
# which a machine shared with other work lowers far less) and fails when any
# target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
dir=build/test/tests/fuzz
jobs=${QV_FUZZ_JOBS:-1}
IFS=',' read -r -a cpus <<<"${QV_FUZZ_CPUS:-}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

run() {
  local name=$1 slot=$2
  local pin=()
  if [ ${#cpus[@]} -gt 0 ]; then pin=(taskset -c "${cpus[$((slot % ${#cpus[@]}))]}"); fi
  mkdir -p "$dir/corpus-$name" "$dir/findings-$name"
  local seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds+=("tests/fuzz/corpus/$name")
  local TIMEFORMAT='%U %S' status=0
  { time "${pin[@]}" "$dir/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/findings-$name/" "$dir/corpus-$name" "${seeds[@]}" >"$dir/fuzz-$name.log" 2>&1 || status=$?; } \
    2>"$dir/time-$name"
  return $status
}

failed=0
for ((i = 0; i < ${#targets[@]}; i += jobs)); do
  pids=()
  for ((k = 0; k < jobs && i + k < ${#targets[@]}; ++k)); do
    name=${targets[$((i + k))]}
    echo "== $name ($seconds s)"
    run "$name" "$k" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
done

for name in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz-$name.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz-$name.log" | tail -1)
  found=$(find "$dir/findings-$name" -type f | wc -l)
  cpu=$(awk -v runs="${runs:-0}" '{ t = $1 + $2; printf "%d", (t > 0 ? runs / t : 0) }' "$dir/time-$name" 2>/dev/null || true)
  echo "$name: ${runs:-?} runs, ${rate:-?}/s, ${cpu:-?}/s of processor time, $found findings"
  [ "$found" -eq 0 ] || failed=1
done
exit $failed
