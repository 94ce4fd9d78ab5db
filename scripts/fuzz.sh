#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
# QB_FUZZ_TIMEOUT: seconds one input may take before it counts as a hang (default 5).
# QB_JOBS: build jobs and targets fuzzed at once (default every core).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QB_ROOT"

qb_install_packages "${QB_PACKAGES[@]}" "${QB_TEST_PACKAGES[@]}"
qb_ccache_env

seconds="${1:-60}"
shift || true
build="$QB_ROOT/build-fuzz"
# Optimised, but with the invariants the targets and readers assert switched on (no NDEBUG).
CC=clang CXX=clang++ cmake -S "$QB_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only" \
  -DQB_FUZZ=ON -DQB_TESTS=ON -DQB_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$build" -t targets all | grep -oE '^fuzz_[A-Za-z0-9_]+' | grep -v '_autogen' | sort -u)
fi
cmake --build "$build" -j "$(qb_jobs)" --target "${targets[@]}"

# The targets run QB_JOBS (default every core) at a time, each in a process of its own with its
# output in a log; the closing note gives every target's executions and names any that failed.
logs="$build/fuzz-logs"
mkdir -p "$logs"
fuzz_one() {
  local target=$1 corpus="$QB_ROOT/.fuzz/$1" seeds="$QB_ROOT/tests/data/fuzz/$1"
  mkdir -p "$corpus"
  [ -d "$seeds" ] || seeds=""
  # shellcheck disable=SC2086
  "$build/$target" -max_total_time="$seconds" -timeout="${QB_FUZZ_TIMEOUT:-5}" -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$QB_ROOT/.fuzz/$target-" "$corpus" $seeds >"$logs/$target.log" 2>&1
}
declare -A running=()
failed=()
finish_one() {
  local pid
  wait -n -p pid "${!running[@]}" || failed+=("${running[$pid]}")
  unset "running[$pid]"
}
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$(qb_jobs)" ]; do finish_one; done
  echo "== $target for ${seconds}s"
  fuzz_one "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

echo "executions per target:"
for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$target.log" | grep -o '[0-9]*$' | tail -1)
  printf '  %-28s %s\n' "$target" "${runs:-none}"
done
if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "== $target failed ($logs/$target.log):"
    tail -n 40 "$logs/$target.log"
  done
  echo "fuzzing finished: ${#failed[@]} target(s) failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing finished: no crash"
