#!/usr/bin/env bash
# Runs the print judges and the settings judge for longer than CI does:
#
#   bash scripts/judge.sh CASES [SEED]
#
# judges CASES generated cases (from SEED, else a seed picked and printed)
# with the judge through `qvhost print` (qv_host_judge_tests), the judge
# through the print path in process (qv_pdl_judge_tests) and the settings
# judge (qv_settings_judge_tests, CASES sequences), several cases at a time:
# QV_JUDGE_JOBS of them (by default as many as the machine has cores; the
# settings judge runs that many processes, each judging every
# QV_JUDGE_JOBS-th sequence). QV_JUDGE_ONLY=host, pdl or settings runs one
# of them.
# What fails is written to a folder (QV_JUDGE_OUT, by default
# build/<dir>/judge-<seed>/), one sub-folder for each judge: for each case
# its page file and pictures, its options, what the judge found, a picture
# of the model's sides beside each language's, and the case shrunk as a
# fixed row to paste into the judge's table; the cases whose findings are
# all faults known today go under known/. The fixed rows are not run again
# here (scripts/test.sh runs them). QV_JUDGE_BUILD names the build (default
# build/test; build/plain, the build that ships, judges about twice as
# fast). The script ends with the status of the judges: 0 when no case
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/judge.sh CASES [SEED]" >&2
  exit 2
fi
cases=$1
seed=${2:-$(( (RANDOM << 15 | RANDOM) % 999983 + 1 ))}
case "$cases$seed" in
  *[!0-9]*) echo "judge: CASES and SEED are whole numbers" >&2; exit 2 ;;
esac
build=${QV_JUDGE_BUILD:-build/test}
out=${QV_JUDGE_OUT:-$build/judge-$seed}
export QV_JUDGE_SEED=$seed QV_JUDGE_CASES=$cases
export QV_JUDGE_JOBS=${QV_JUDGE_JOBS:-$(nproc)}
export TEST_TMPDIR=${TEST_TMPDIR:-$build/test-output/}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A case's rendered sides run to hundreds of megabytes and are freed when it
# is judged; held in the allocator's heaps, they grew a plain build's
# process by gigabytes over thousands of cases. Every block of a megabyte or
# more is mapped on its own and given back when freed.
export MALLOC_MMAP_THRESHOLD_=${MALLOC_MMAP_THRESHOLD_:-1048576}
mkdir -p "$out" "$TEST_TMPDIR"
echo "judge: $cases cases from seed $seed, $QV_JUDGE_JOBS at a time; what fails goes to $out"
status=0
for judge in host pdl settings; do
  if [ -n "${QV_JUDGE_ONLY:-}" ] && [ "$QV_JUDGE_ONLY" != "$judge" ]; then continue; fi
  case $judge in
    host) program=tests/host/qv_host_judge_tests ;;
    pdl) program=tests/pdl/qv_pdl_judge_tests ;;
    settings) program=tests/settingsjudge/qv_settings_judge_tests ;;
  esac
  if [ ! -x "$build/$program" ]; then
    echo "judge: $build/$program is not built; skipped"
    continue
  fi
  started=$SECONDS
  if [ "$judge" = settings ]; then
    # The module and the platform it plays are one per process: the
    # sequences are shared out among processes.
    pids=()
    for ((shard = 0; shard < QV_JUDGE_JOBS; shard++)); do
      QV_JUDGE_SHARD=$shard/$QV_JUDGE_JOBS QV_JUDGE_OUT=$out/$judge "$build/$program" --gtest_filter='Generated*' \
        > "$out/settings-shard-$shard.log" 2>&1 &
      pids+=($!)
    done
    for ((shard = 0; shard < QV_JUDGE_JOBS; shard++)); do
      wait "${pids[$shard]}" || { status=1; echo "judge: settings shard $shard failed: see $out/settings-shard-$shard.log"; }
    done
    # What the known faults explained, summed over the processes.
    cat "$out"/settings-shard-*.log |
      awk '/^settings judge: known fault/ { n[$5] += $7 } END { for (f in n) print "judge: settings: known fault " f " in " n[f] " sequences" }'
    grep -h '^settings judge:' "$out/settings-shard-0.log" | head -1 || true
  else
    QV_JUDGE_OUT=$out/$judge "$build/$program" --gtest_filter='Generated*' || status=1
  fi
  echo "judge: $judge: $cases cases in $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s"
done
echo "judge: seed $seed; what failed is in $out"
exit $status
