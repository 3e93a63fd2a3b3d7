#!/usr/bin/env bash
# Whether two kaax programs run the show the same: at --cycles 3000, 1800 and none, the --timing
# file, the standard output and standard error, and the screenshots at frames 2000, 5500 and 8999,
# byte for byte. Usage: bench/headless_same.sh KAAX_BEFORE KAAX_AFTER DATA_DIR [SEED]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 KAAX_BEFORE KAAX_AFTER DATA_DIR [SEED]" >&2; exit 2; }
before=$1 after=$2 data=$3 seed=${4:-1}
for program in "$before" "$after"; do
  [ -x "$program" ] || { echo "headless_same: $program is not a program" >&2; exit 2; }
done
[ -f "$data/kaax.dat" ] && [ -f "$data/kaax.ovr" ] ||
  { echo "headless_same: $data holds no kaax.dat and kaax.ovr" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=(2000 5500 8999)
differ=0
for cycles in 3000 1800 none; do
  for side in before after; do
    program=$before
    [ $side = after ] && program=$after
    out=$work/$side-$cycles
    mkdir "$out"
    shots=()
    for frame in "${frames[@]}"; do shots+=(--screenshot "$frame:$out/frame-$frame.png"); done
    status=0
    "$program" --headless --dir "$data" --seed "$seed" --cycles "$cycles" --until 9000 \
      --timing "$out/timing.txt" "${shots[@]}" > "$out/stdout.txt" 2> "$out/stderr.txt" || status=$?
    echo "$status" > "$out/status.txt"
  done
  files=$(cd "$work/before-$cycles" && ls)
  for file in $files; do
    if cmp -s "$work/before-$cycles/$file" "$work/after-$cycles/$file"; then
      echo "cycles $cycles: $file identical"
    else
      echo "cycles $cycles: $file DIFFERS"
      differ=1
    fi
  done
done
[ $differ = 0 ] && echo "headless_same: every file identical" || echo "headless_same: files differ"
exit $differ
