#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test:
#  1. build/test: one clang build with AddressSanitizer and
#     UndefinedBehaviorSanitizer and libFuzzer's coverage hooks serves each
#     GoogleTest program (one process, the longest as a few shards), the
#     layer check, each fuzz target's replay, and each fuzz target under
#     libFuzzer for a bounded number of runs from a fixed seed; its
#     compile also checks each source of the product's libraries on its
#     own (QV_STANDALONE_CHECK), so that a file the unity batches compile
#     only beside another fails the build;
#  2. build/plain: the module and the host built as they ship, optimised,
#     without sanitizers, by the default compiler, with warnings as errors.
#     With QV_PLAIN_TESTS=1 it also builds and runs the same tests there
#     (the fuzz programs aside), compiled lightly optimised
#     (QV_TEST_FLAGS): every test program passes with and without the
#     sanitizers, and this run shows the second. Under CI the step is left
#     out, to stay within CI's budget on two cores (docs/CI.md): the main
#     command builds what ships, and this step with its tests runs before
#     every landing.
# The test programs shuffle their cases with one seed per run, printed
# here and by every program; GTEST_RANDOM_SEED=N replays a run's order.
# The print judges generate their cases from a judge seed chosen per run
# and printed beside the shuffle seed, so that every run judges cases no
# run judged before; QV_JUDGE_SEED=N judges the same cases again
# (scripts/judge.sh judges more of a seed's cases, several at a time).
# Under CI (CI set, as .ci/run does) every judge of the output (the PCL
# interpreter, Ghostscript, Python with fontTools and PIL, the fonts) must
# be present: a missing one fails its tests instead of skipping them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ -n "${CI:-}" ]; then
  export QV_REQUIRE_JUDGES=${QV_REQUIRE_JUDGES:-1}
fi
if [ "${QV_REQUIRE_JUDGES:-0}" != 0 ]; then
  echo "test: every judge must be present (QV_REQUIRE_JUDGES=$QV_REQUIRE_JUDGES)"
else
  echo "test: a test whose judge is missing is skipped (CI=1 or QV_REQUIRE_JUDGES=1 makes it fail)"
fi
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}
echo "test: shuffle seed $GTEST_RANDOM_SEED (the same orders again: GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED bash scripts/test.sh)"
export QV_JUDGE_SEED=${QV_JUDGE_SEED:-$(( (RANDOM << 15 | RANDOM) % 999983 + 1 ))}
echo "test: judge seed $QV_JUDGE_SEED (the same generated cases again: QV_JUDGE_SEED=$QV_JUDGE_SEED)"
trap 'status=$?; [ $status -eq 0 ] || echo "test: FAILED with shuffle seed $GTEST_RANDOM_SEED and judge seed $QV_JUDGE_SEED"' EXIT

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_TESTS=ON -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_WERROR=ON -DQV_STANDALONE_CHECK=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900

# The build that ships (scripts/main.sh's compiler and optimisation), and
# with QV_PLAIN_TESTS=1 the tests in it.
if [ "${QV_PLAIN_TESTS:-0}" != 0 ]; then
  cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=ON -DQV_WERROR=ON
  cmake --build build/plain -j "$jobs"
  ctest --test-dir build/plain -j "$jobs" --output-on-failure --timeout 900
elif [ -n "${CI:-}" ]; then
  echo "test: under CI the build that ships is left to the main command (scripts/main.sh); QV_PLAIN_TESTS=1 builds and tests it here"
else
  echo "test: build/plain builds what ships; QV_PLAIN_TESTS=1 also runs every test there"
  cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_WERROR=ON
  cmake --build build/plain -j "$jobs"
fi
