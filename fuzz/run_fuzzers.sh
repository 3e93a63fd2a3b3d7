#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time each, from its seeds and the corpus
# kept in the build tree, and ends non-zero at the first finding, which it leaves beside.
#   fuzz/run_fuzzers.sh BUILD-DIR SECONDS-PER-TARGET [WORKERS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
workers=${3:-1}
fuzz_dir="$build/fuzz"
findings="$build/findings"
mkdir -p "$findings"

passed=0
failed=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$corpus"
  # A run of its own per worker: each gets the whole time, the executions add up. A fixed
  # seed makes a one-worker run take the same path every time, so CI does not flicker.
  args=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -seed=1
        -print_final_stats=1 -artifact_prefix="$findings/$target-")
  if [ "$workers" -gt 1 ]; then
    args=("${args[@]/-seed=1/-seed=0}" -jobs="$workers" -workers="$workers")
  fi
  if ( cd "$build" && "$fuzz_dir/${target}_fuzz" "${args[@]}" "$corpus" "$fuzz_dir/seeds/$target" ) > "$log" 2>&1; then
    verdict="no finding"
    passed=$((passed + 1))
  else
    verdict="FINDING (see $log and $findings)"
    failed=$((failed + 1))
  fi
  if [ "$workers" -gt 1 ]; then
    runs=$(cat "$build"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}')
    for worker_log in "$build"/fuzz-*.log; do
      [ -e "$worker_log" ] && mv "$worker_log" "$build/$target.worker-${worker_log##*/fuzz-}"
    done
  else
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  fi
  echo "fuzz $target: ${runs:-?} executions in ${seconds} s x $workers worker(s), $verdict"
done < "$fuzz_dir/targets.txt"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
