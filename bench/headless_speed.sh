#!/usr/bin/env bash
# Headless frames a second of one or more kaax programs side by side: RUNS rounds, each running
# every program once in turn (so a busy host slows them alike), and the median of each.
# Usage: bench/headless_speed.sh [--runs N] [--frames N] [--cycles N|none|default] DATA_DIR KAAX...
set -euo pipefail
runs=9 frames=40000 cycles=default
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --cycles) cycles=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: $0 [--runs N] [--frames N] [--cycles N|none|default] DATA_DIR KAAX..." >&2; exit 2; }
data=$1
shift
cycle_option=()
[ "$cycles" = default ] || cycle_option=(--cycles "$cycles")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((round = 0; round < runs; ++round)); do
  for ((i = 1; i <= $#; ++i)); do
    program=${!i}
    start=$(date +%s%N)
    "$program" --headless --dir "$data" --seed 1 --until "$frames" "${cycle_option[@]}" \
      > /dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >> "$work/$i"
  done
done
for ((i = 1; i <= $#; ++i)); do
  median=$(sort -n "$work/$i" | sed -n "$(((runs + 1) / 2))p")
  awk -v us="$median" -v frames="$frames" -v name="${!i}" -v cycles="$cycles" \
    'BEGIN { printf "%-50s cycles %-7s median %.3f s  %.0f frames a second\n", name, cycles, us / 1e6, frames / (us / 1e6) }'
done
