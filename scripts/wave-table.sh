#!/usr/bin/env bash
# Runs every hostile input of a fuzz-finds folder (files/, fuzz/, and the larger inputs its
# generators make) against a built program, each in a process of its own, and prints a table:
# file, what reads it, seconds, peak memory in MB, and the outcome or the message shown.
# A case passes when it ends within 5 s and 400 MB (or is refused, within the same limits, with
# its reason); the last line counts the cases over a limit, and the exit status is 1 when any is.
# Usage: scripts/wave-table.sh <fuzz-finds folder> [build folder, default build-opt]
# Needs the build's hostile_probe, stats_probe and qb_fuzz_replay (cmake --build ... --target).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

finds="${1:?usage: scripts/wave-table.sh <fuzz-finds folder> [build folder]}"
build="$(realpath "${2:-$QB_ROOT/build-opt}")"  # the cases run in folders of their own
files="$finds/files" gen="$finds/gen"
probe="$build/tests/hostile_probe"
stats_probe="$build/tests/stats-probe/stats_probe"
replay="$build/tests/qb_fuzz_replay"
for program in "$probe" "$stats_probe" "$replay"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done
limit_seconds=5 limit_mb=400
work=$(mktemp -d "${TMPDIR:-/tmp}/wave-table.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The probes write settings and tables only below the work folder.
export QUELLBROOK_CONFIG_DIR="$work/config" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$QUELLBROOK_CONFIG_DIR" "$XDG_RUNTIME_DIR" "$work/gen"
chmod 700 "$XDG_RUNTIME_DIR"

over=0
printf '%-40s %-22s %7s %6s  %s\n' file "read by" seconds MB outcome
# run <file label> <reader label> <folder to run in> <command...>
run() {
  local label=$1 reader=$2 folder=$3
  shift 3
  local out="$work/out" timing="$work/time"
  # A case that hangs is stopped at twelve times the limit and counted as over it.
  (cd "$folder" && /usr/bin/time -v -o "$timing" timeout 60 "$@") >"$out" 2>&1
  local seconds mb outcome
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; printf "%.2f", s}' "$timing")
  mb=$(awk -F': ' '/Maximum resident set size/ {printf "%d", $2 / 1024}' "$timing")
  outcome=$(grep -E '^(ok|refused|message|error|loaded)[:=]|seeds replayed|Assertion|ERROR|Command terminated' "$out" \
    | tr '\n' ' ' | cut -c1-300)
  local failed=""
  # A reader that says nothing did not read the case: that is no pass, however quick.
  [ -n "$outcome" ] || { failed=1; outcome="(no outcome; exit $(awk -F': ' '/Exit status/ {print $2}' "$timing")) $(tail -c 200 "$out" | tr '\n' ' ')"; }
  if [ -n "$failed" ] || [ -z "$seconds" ] || awk -v s="$seconds" -v m="$mb" -v ls=$limit_seconds -v lm=$limit_mb 'BEGIN {exit !(s > ls || m > lm)}'; then
    outcome="OVER LIMIT: $outcome"
    over=$((over + 1))
  fi
  printf '%-40s %-22s %7s %6s  %s\n' "$label" "$reader" "${seconds:-?}" "${mb:-?}" "$outcome"
}
# generated <name> <generator and arguments...>: the input the generator writes to standard output.
generated() {
  local name=$1
  shift
  [ -e "$work/gen/$name" ] || /usr/bin/python3 "$@" >"$work/gen/$name"
  echo "$work/gen/$name"
}

# A round whose inputs one generator makes (gen_cases.py) and whose FTP cases need its server.
if [ -f "$finds/gen_cases.py" ]; then
  cases="$work/cases"
  /usr/bin/python3 "$finds/gen_cases.py" "$cases" >/dev/null
  for f in "$cases"/def_*/*; do
    case "$f" in *.ini | */def_named_dbt/*.dbt) ;; *) continue ;; esac
    label=${f#"$cases"/}
    [ ${#label} -gt 60 ] && label="${label:0:28}...${label: -24}"
    run "$label" "definition, opened" "$work" "$probe" definition "$f"
  done
  for f in "$cases"/chart/*.duv; do
    run "chart/$(basename "$f")" "chart file, 2 paints" "$work" "$probe" chart "$f"
  done
  for f in "$cases"/chart/*.png "$cases"/pictures/*; do
    [ -e "$f" ] && run "${f#"$cases"/}" "picture file" "$work" "$probe" picture "$f"
  done
  for f in "$cases"/sql/*.sql; do
    run "sql/$(basename "$f")" "query builder, Load+run" "$work" "$probe" query "$f"
  done
  for f in "$cases"/ftpset/*.ftp; do
    run "ftpset/$(basename "$f")" "FTP settings file" "$work" "$probe" ftp-settings "$f"
  done
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  /usr/bin/python3 "$finds/ftp_hostile6.py" quithang "$port" 2>/dev/null &
  server=$!
  for _ in $(seq 50); do /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break; sleep 0.1; done
  run "ftp_hostile6.py quithang" "Send data, goodbye" "$work" "$probe" ftp-send "$port"
  kill "$server"
  wait "$server" 2>/dev/null
  echo "cases over ${limit_seconds} s or ${limit_mb} MB: $over"
  [ "$over" -eq 0 ]
  exit
fi

for f in "$files"/chart_*.duv; do
  run "$(basename "$f")" "chart file, 2 paints" "$work" "$probe" chart "$f"
done
for f in "$files"/chart_diamond_fwd_*.duv; do
  run "$(basename "$f") +1 point" "chart file, add to X0" "$work" "$probe" chart-add "$f" X0
done
chain=$(generated chart_chain_fwd_10000.duv "$gen/gen_chart_diamond.py" chain 10000 fwd)
run "chart_chain_fwd_10000.duv (gen)" "chart file, 2 paints" "$work" "$probe" chart "$chain"
chain=$(generated chart_chain_rev_10000.duv "$gen/gen_chart_diamond.py" chain 10000 rev)
run "chart_chain_rev_10000.duv (gen)" "chart file, 2 paints" "$work" "$probe" chart "$chain"
minor=$(generated chart_axis_minor_2e9.duv "$gen/gen_chart_axis.py" minor 2000000000)
run "chart_axis_minor_2e9.duv (gen)" "chart file, 2 paints" "$work" "$probe" chart "$minor"
f=$(generated chart_filter_resize_20000x3.duv "$gen/gen_chart_filter.py" 20000 20000 3)
run "chart_filter_resize_20000x3.duv (gen)" "chart file, 2 paints" "$work" "$probe" chart "$f"

for f in "$files"/*.bmp "$files"/*.jpg; do
  run "$(basename "$f")" "picture file" "$work" "$probe" picture "$f"
done
jpeg="$work/gen/jpeg_scans_29000.jpg"
[ -e "$jpeg" ] || /usr/bin/python3 "$gen/gen_jpeg_scans.py" "$jpeg" 29000 2>/dev/null
run "jpeg_scans_29000.jpg (gen)" "picture file" "$work" "$probe" picture "$jpeg"

for f in "$files"/xlsx_*; do
  cells=100
  case "$f" in *x1000.xlsx) cells=1000 ;; esac
  run "$(basename "$f")" "spreadsheet source" "$work" "$probe" sheet "$f" "$cells"
done
xlsx="$work/gen/xlsx_si_empty_50m.xlsx"
[ -e "$xlsx" ] || /usr/bin/python3 "$gen/gen_xlsx.py" si-empty "$xlsx" 50000000
run "xlsx_si_empty_50m.xlsx (gen)" "spreadsheet source" "$work" "$probe" sheet "$xlsx" 1
xls="$work/gen/xls_sst_copy_8000.xls"
[ -e "$xls" ] || /usr/bin/python3 "$gen/gen_xls.py" "$xls" 8000 >/dev/null
run "xls_sst_copy_8000.xls (gen)" "spreadsheet source" "$work" "$probe" sheet "$xls" 8000

for f in "$files"/def_*.ini "$files"/def/*.ini "$files"/def/*/*.ini; do
  run "${f#"$files"/}" "definition, opened" "$work" "$probe" definition "$f"
done
for n in 20000 100000; do
  f=$(generated "def_sections_$n.ini" "$gen/gen_definition.py" sections $n)
  run "def_sections_$n.ini (gen)" "definition, opened" "$work" "$probe" definition "$f"
done
f=$(generated def_utf16_gen.ini "$gen/gen_definition.py" utf16)
run "def_utf16_gen.ini (gen)" "definition, opened" "$work" "$probe" definition "$f"

run "import_reverse_2k.txt" "text import, 20k recs" "$work" "$probe" import "$files/import_reverse_2k.txt" 20000
f=$(generated import_reverse_96k.txt "$gen/gen_textimport.py" reverse 96000 20000)
run "import_reverse_96k.txt (gen)" "text import, 20k recs" "$work" "$probe" import "$f" 20000

run "dbf_trunc_src/" "table cut, then post" "$work" "$probe" dbf-post "$files/dbf_trunc_src"

mkdir -p "$work/stats"
cp "$files/ORUStatistics_bad.ini" "$work/stats/ORUStatistics.ini"
run "ORUStatistics_bad.ini" "statistics start-up" "$work/stats" "$stats_probe"

for f in "$finds"/fuzz/*; do
  target=$(basename "$f")
  target=${target%%-*}
  mkdir -p "$work/seed-$target"
  cp "$f" "$work/seed-$target/"
  run "fuzz/$(basename "$f")" "$target" "$work" "$replay" "$target" "$work/seed-$target"
done

echo "cases over ${limit_seconds} s or ${limit_mb} MB: $over"
[ "$over" -eq 0 ]
