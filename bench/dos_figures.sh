#!/usr/bin/env bash
# The DOS build's speed figures in DOSBox: the instructions of the routines the emulated PC's
# cost table is made from (CALLCOST.COM, on the show's scroller file and on a short one) and of
# the frame loop's passes (PASSCOST.COM),
# KAAXCHK's missed retraces at DOSBox's default speed and at cycles=fixed 1800, TURNS.COM's
# loops a frame at fixed 1660 on DOSBox's two ways of drawing (vgaonly a scan line at a time,
# svga_s3 a frame in parts), STARTUP.COM's time to the frame loop at fixed 3000, and with
# --lowest the lowest cycles=fixed setting at which no pass outside a text change misses its
# retrace, on both machines and on the emulated PC (kaax --timing), to one cycle.
# Usage: bench/dos_figures.sh [BUILD_DIR] [--lowest]
set -euo pipefail
build=${1:-build/default}
lowest=${2:-}
dos_dir=$build/dos
programs=(CALLCOST.COM PASSCOST.COM KAAXCHK.COM TURNS.COM STARTUP.COM)
for file in "${programs[@]/#/$dos_dir/}" "$build/kaax.dat" "$build/kaax.ovr" "$build/src/host/kaax"; do
  [ -f "$file" ] || { echo "dos_figures: $file is missing; build $build first" >&2; exit 2; }
done
command -v dosbox > /dev/null || { echo "dos_figures: needs dosbox (Debian package dosbox)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dosbox_run CYCLES COMMAND [MACHINE]: runs COMMAND on a fresh C: drive at CYCLES ("default":
# DOSBox's own core, CPU type and cycles) on MACHINE (vgaonly unless given) and leaves the
# drive's folder name in $drive.
dosbox_run() {
  drive=$(mktemp -d "$work/drive.XXXX")
  cp "${programs[@]/#/$dos_dir/}" "$build/kaax.dat" "$drive/"
  cp "${scroller:-$build/kaax.ovr}" "$drive/kaax.ovr"
  local cpu=""
  [ "$1" = default ] || cpu=$'core=normal\ncputype=386\ncycles='"$1"
  cat > "$drive.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=${3:-vgaonly}
memsize=16
[cpu]
$cpu
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c "$drive"
c:
$2
exit
CONF
  HOME=$drive.home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 dosbox -conf "$drive.conf" > "$drive.log" 2>&1
}

# timing CYCLES: KAAXCHK 300 7's KAAXTIME.TXT on one line.
timing() {
  dosbox_run "$1" "KAAXCHK 300 7 DUMP.BIN"
  tr -d '\r' < "$drive/KAAXTIME.TXT" | paste -sd ';' | sed 's/;/; /g'
}

# The missed passes outside the text changes at cycles=fixed CYCLES on MACHINE ("kaax": the
# emulated PC at --cycles CYCLES).
missed_elsewhere() {
  if [ "$2" = kaax ]; then
    local folder
    folder=$(mktemp -d "$work/kaax.XXXX")
    cp "$build/kaax.dat" "$build/kaax.ovr" "$folder/"
    "$build/src/host/kaax" --headless --dir "$folder" --seed 7 --cycles "$1" \
      --dump "300:$folder/dump.bin" --timing "$folder/KAAXTIME.TXT" > /dev/null 2>&1
    awk '/^elsewhere:/ { print $5 }' "$folder/KAAXTIME.TXT"
    return
  fi
  dosbox_run "fixed $1" "KAAXCHK 300 7 DUMP.BIN" "$2"
  awk '/^elsewhere:/ { print $5 }' "$drive/KAAXTIME.TXT"
}

dosbox_run max CALLCOST
echo "instructions of the routines the cost table is made from: $(tr -d "\r" < "$drive/CALLCOST.TXT" | paste -sd " ")"
# The line decoding's cost again on a text of another length than the show's.
"$build/tools/kaaxtool/kaaxtool" ovr encode "$(dirname "$0")/../tests/cpu/short_text.txt" "$work/short.ovr"
scroller=$work/short.ovr dosbox_run max CALLCOST
echo "textlines of tests/cpu/short_text.txt (CALLCOST): $(tr -d '\r' < "$drive/CALLCOST.TXT" | awk '$1 == "textlines" { print $2 }')"
dosbox_run max PASSCOST
echo "instructions before the first status read (PASSCOST, seed 7): $(tr -d '\r' < "$drive/PASSCOST.TXT" | awk '$1 == "start" { print $3 }')"
echo "instructions of the work of passes (PASSCOST, seed 7): $(tr -d '\r' < "$drive/PASSCOST.TXT" | awk '$3 == "instructions" && ($2 == 12 || $2 == 20 || $2 == 21 || $2 == 200 || $2 == 201) { printf "%s%s %s", sep, $2, $8; sep = ", " }')"
echo "KAAXCHK 300 7 at DOSBox's default: $(timing default)"
echo "KAAXCHK 300 7 at cycles=fixed 1800: $(timing "fixed 1800")"
for machine in vgaonly svga_s3; do
  dosbox_run "fixed 1660" TURNS "$machine"
  echo "TURNS at cycles=fixed 1660 on $machine (name, timer, turns a frame: least, most, 16 frames): $(tr -d '\r' < "$drive/TURNS.TXT" | paste -sd ';' | sed 's/;/; /g')"
done
dosbox_run "fixed 3000" STARTUP
echo "STARTUP at cycles=fixed 3000, PIT counts to the frame loop's first key test: $(tr -d '\r' < "$drive/STARTUP.TXT")"

if [ "$lowest" = --lowest ]; then
  # Bisection to one cycle between a setting that misses (low) and one that does not (high).
  for machine in vgaonly svga_s3 kaax; do
    low=1000 high=3000
    while [ $((high - low)) -gt 1 ]; do
      middle=$(((low + high) / 2))
      if [ "$(missed_elsewhere $middle $machine)" = 0 ]; then high=$middle; else low=$middle; fi
    done
    echo "lowest cycles=fixed with no miss outside the text changes on $machine: $high (misses at $low)"
  done
fi
