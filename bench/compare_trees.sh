#!/usr/bin/env bash
# Builds the benchmarks of this tree and of an older commit and runs them alternately on the same
# machine, so that both sides see the same load; prints each run's "ratio:" as it comes (on
# stderr) and then a table of the medians beside each other, ready to paste into a note. The
# older commit is checked out with `git worktree add` into a folder of its own (kept for the next
# run: its build is a cold one) and built with the same options as build-opt.
#
# Usage: bench/compare_trees.sh [-o COMMIT] [-r ROUNDS] [-j JOBS] [-d FOLDER] [-n BUILD] [-s] [BENCH...]
#   -o  the older commit (default 1201ac7)
#   -r  runs of each bench on each side (default 3)
#   -j  build jobs (default 2)
#   -d  where the older tree and its build go (default ${TMPDIR:-/tmp}/qb-compare-<commit>)
#   -n  this tree's build folder (default build-opt)
#   -s  skip building this tree (its benches are built already, e.g. by another wrapper)
#   BENCH  bench names (default bench_candles bench_antialias_canvas bench_scroll_pager bench_gallery_open)
# Remove the older tree with: git worktree remove --force <FOLDER>/src
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=1201ac7 rounds=3 jobs=2 folder="" build="$root/build-opt" skip_new=0
while getopts "o:r:j:d:n:s" option; do
  case $option in
    o) old=$OPTARG ;;
    r) rounds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    d) folder=$OPTARG ;;
    n) build=$OPTARG ;;
    s) skip_new=1 ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(bench_candles bench_antialias_canvas bench_scroll_pager bench_gallery_open)

# Where git cannot answer (a tree seen through a bind mount), the commit is taken as given.
sha=$(git -C "$root" rev-parse --short=8 "$old^{commit}" 2>/dev/null || echo "$old")
folder=${folder:-${TMPDIR:-/tmp}/qb-compare-$sha}
mkdir -p "$folder"
if [ ! -e "$folder/src/.git" ]; then
  git -C "$root" worktree add --detach "$folder/src" "$sha" >/dev/null
fi
if [ ! -f "$folder/build/build.ninja" ]; then
  cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DQB_BENCH=ON >/dev/null
fi
echo "building ${benches[*]} of $sha in $folder/build" >&2
cmake --build "$folder/build" -j "$jobs" --target "${benches[@]}" >"$folder/build.log" 2>&1 ||
  { tail -20 "$folder/build.log" >&2; exit 1; }
if [ $skip_new = 0 ]; then
  echo "building ${benches[*]} of this tree in $build" >&2
  cmake --build "$build" -j "$jobs" --target "${benches[@]}" >/dev/null
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d "${TMPDIR:-/tmp}/qb-compare-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
# ratio <program>: the bench's last "ratio:" value; FAILED when it fails or prints none.
ratio() {
  local out
  if out=$(cd "$work" && "$1" 2>&1) && value=$(printf '%s\n' "$out" | sed -n 's/^ratio: *//p' | tail -1) && [ -n "$value" ]; then
    echo "$value"
  else
    echo FAILED
  fi
}
median() { tr ' ' '\n' | grep -v -e FAILED -e '^$' | sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "-"}'; }

# Each run's ratios while they come, then a table of the medians to paste into a note.
load_before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
printf '%-24s %-28s %-28s\n' bench "$sha runs" "this tree runs" >&2
table=()
for bench in "${benches[@]}"; do
  ours="" theirs=""
  for ((i = 0; i < rounds; ++i)); do
    # Alternately, the older side first every other round.
    if ((i % 2)); then
      theirs+="$(ratio "$folder/build/bench/$bench") "
      ours+="$(ratio "$build/bench/$bench") "
    else
      ours+="$(ratio "$build/bench/$bench") "
      theirs+="$(ratio "$folder/build/bench/$bench") "
    fi
  done
  printf '%-24s %-28s %-28s\n' "$bench" "$theirs" "$ours" >&2
  table+=("$(printf '| %-24s | %-14s | %-14s | %-28s | %-28s |' "$bench" "$(echo "$theirs" | median)" \
    "$(echo "$ours" | median)" "${theirs% }" "${ours% }")")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")

echo
echo "Ratios to the peer (ours/peer, lower is faster), median of $rounds alternating runs on $(nproc) cores;"
echo "load average before $load_before, after $load_after."
echo
printf '| %-24s | %-14s | %-14s | %-28s | %-28s |\n' bench "ratio $sha" "ratio now" "runs $sha" "runs now"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..26})" "$(printf -- '-%.0s' {1..16})" "$(printf -- '-%.0s' {1..16})" \
  "$(printf -- '-%.0s' {1..30})" "$(printf -- '-%.0s' {1..30})"
printf '%s\n' "${table[@]}"
