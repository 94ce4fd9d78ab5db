#!/usr/bin/env bash
# Installs what is missing and runs every test twice: built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, then built by gcc optimised as scripts/run.sh builds the program, with
# assertions on. Arguments go to CTest in both runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QB_ROOT"

qb_install_packages "${QB_PACKAGES[@]}" "${QB_TEST_PACKAGES[@]}"
qb_ccache_env

status=0
passed_total=0
failed_total=0

# run_suite <name> <build folder> <cmake options...> -- <ctest arguments...>
run_suite() {
  local name="$1" build="$2"
  shift 2
  local options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  local started built tested run_status=0
  started=$(qb_now)
  cmake -S "$QB_ROOT" -B "$build" -G Ninja -DQB_WERROR=ON "${options[@]}" >/dev/null
  cmake --build "$build" -j "$(qb_jobs)"
  built=$(qb_now)
  rm -rf "$build/test-results"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(qb_jobs)" "$@" \
    | tee "$build/ctest.log" || run_status=$?
  tested=$(qb_now)

  # A CTest entry runs a whole test suite; the tests are counted from the suites' results.
  local entries total failed
  entries=$(grep -oE 'out of [0-9]+' "$build/ctest.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  read -r total failed < <(python3 "$QB_ROOT/scripts/test_counts.py" "$build/test-results" "$build/ctest.log" \
    2>"$build/failures.txt")
  FAILURE_FILES+=("$build/failures.txt")
  [ "$run_status" -eq 0 ] || status=$run_status
  [ "$run_status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
  passed_total=$((passed_total + total - failed))
  failed_total=$((failed_total + failed))
  SUMMARIES+=("SUMMARY $name: $total tests in $entries CTest entries, $failed failed"
              "TIME $name: build $((built - started)) s, tests $((tested - built)) s, $(qb_jobs) jobs")
  echo "${SUMMARIES[-2]}"
  echo "${SUMMARIES[-1]}"
  # A CI clone needs only the logs of a finished run: dropping its programs and objects halves the
  # disk the two builds need at once.
  if [ -n "${QB_CI_DROP_BUILDS:-}" ]; then
    find "$build" -type f \( -name '*.o' -o -name '*.a' -o -name '*.gch' -o -name '*.dwo' -o -perm -u+x \) \
      -delete
  fi
}
SUMMARIES=()
FAILURE_FILES=()

# Line tables are all the sanitizers' stack traces need, and they compile faster than full
# debug information; a build folder of your own gives a debugger more.
# The sanitizer build is compiled with clang, the compiler of the fuzz build (scripts/fuzz.sh), so
# every run keeps the fuzz targets compilable; the optimised build stays on gcc, as scripts/run.sh
# builds the program. A folder of its own leaves a gcc build-test of a developer's as it is.
run_suite sanitizer "${QB_TEST_BUILD_DIR:-$QB_ROOT/build-clang}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DQB_SANITIZE=ON \
  -DQB_BENCH=OFF -- "$@"
# The benchmarks are compiled where they are run: optimised.
run_suite optimised "${QB_OPT_BUILD_DIR:-$QB_ROOT/build-opt}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$QB_OPT_FLAGS" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$QB_OPT_FLAGS" -DQB_BENCH=ON -- "$@"

# The failures again at the end, where a report that keeps only a long log's tail still shows them.
for file in "${FAILURE_FILES[@]}"; do [ -s "$file" ] && head -n 200 "$file"; done
printf '%s\n' "${SUMMARIES[@]}"
echo "total: $passed_total passed, $failed_total failed"
exit $status
