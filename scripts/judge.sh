#!/usr/bin/env bash
# Runs the print judges for longer than CI does:
#
#   bash scripts/judge.sh CASES [SEED]
#
# judges CASES generated cases (from SEED, else a seed picked and printed)
# with the judge through `qvhost print` (qv_host_judge_tests) and, where the
# build has it, the judge through the print path in process
# (qv_pdl_judge_tests), several cases at a time: QV_JUDGE_JOBS of them (by
# default as many as the machine has cores). What fails is written to a
# folder it names (QV_JUDGE_OUT, by default build/<dir>/judge-<seed>/): for
# each case its page file and pictures, its options, what the judge found, a
# picture of the model's sides beside each language's, and the case shrunk
# as a fixed row to paste into the judge's table; the cases whose findings
# are all faults known today go under known/. The fixed rows are not run
# again here (scripts/test.sh runs them). QV_JUDGE_BUILD names the build
# (default build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/judge.sh CASES [SEED]" >&2
  exit 2
fi
cases=$1
seed=${2:-$(( (RANDOM << 15 | RANDOM) % 999983 + 1 ))}
build=${QV_JUDGE_BUILD:-build/test}
export QV_JUDGE_SEED=$seed QV_JUDGE_CASES=$cases
export QV_JUDGE_JOBS=${QV_JUDGE_JOBS:-$(nproc)}
export QV_JUDGE_OUT=${QV_JUDGE_OUT:-$build/judge-$seed}
export TEST_TMPDIR=${TEST_TMPDIR:-$build/test-output/}
mkdir -p "$QV_JUDGE_OUT" "$TEST_TMPDIR"
echo "judge: $cases cases from seed $seed, $QV_JUDGE_JOBS at a time; what fails goes to $QV_JUDGE_OUT"
status=0
for program in tests/host/qv_host_judge_tests tests/pdl/qv_pdl_judge_tests; do
  if [ ! -x "$build/$program" ]; then
    echo "judge: $build/$program is not built; skipped"
    continue
  fi
  "$build/$program" --gtest_filter='Generated*' || status=1
done
echo "judge: seed $seed; what failed is in $QV_JUDGE_OUT"
exit $status
