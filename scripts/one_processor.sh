#!/usr/bin/env bash
# one_processor.sh <command...>: runs the command on one processor that no other command started
# this way holds (a lock per processor, held until the command and what it starts end); with
# every processor held, on all of them.
# Why: Qt's raster engine hands each fill of more than a few rows to its thread pool and waits
# for it. For the windows and charts the drawing tests paint, those hand-offs across processors
# cost as much processor time as the drawing itself; on one processor next to nothing.
set -euo pipefail
locks="${TMPDIR:-/tmp}/qb-processors"
mkdir -p "$locks"
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
IFS=',' read -ra spans <<<"$allowed"
for span in "${spans[@]}"; do
  first=${span%-*} last=${span#*-}
  for ((cpu = first; cpu <= last; ++cpu)); do
    exec {held}>>"$locks/$cpu"
    if flock -n "$held"; then
      exec taskset -c "$cpu" "$@"
    fi
    exec {held}>&-
  done
done
exec "$@"
