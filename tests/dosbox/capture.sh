#!/usr/bin/env bash
# DOSBox's own video capture of a DOS program: DOSBox on an Xvfb display of its own, Ctrl+Alt+F5
# through xdotool once its window is up, the run to its end, and the largest capture (the
# graphics mode's) decoded by ffmpeg to raw 640x400 RGB565 frames.
# Usage: capture.sh DOSBOX DRIVE COMMAND CYCLES OUT.raw; exit 77 when Xvfb, xdotool or ffmpeg is
# missing, 1 when the capture fails.
set -euo pipefail
dosbox=$1 drive=$2 command=$3 cycles=$4 out=$5
for tool in Xvfb xdotool ffmpeg; do command -v "$tool" > /dev/null || exit 77; done
home="$drive.home"
mkdir -p "$home" "$drive.capture"
cat > "$home/capture.conf" <<CONF
[sdl]
output=surface
fullscreen=false
[dosbox]
machine=vgaonly
memsize=16
captures=$drive.capture
[render]
frameskip=0
[cpu]
core=normal
cputype=386
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c "$drive"
c:
$command
exit
CONF
exec 4> "$home/display"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset > "$home/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$home/display" ] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '\n' < "$home/display")
HOME=$home SDL_AUDIODRIVER=dummy timeout 150 "$dosbox" -conf "$home/capture.conf" > "$home/dosbox.log" 2>&1 &
run=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name DOSBox | head -1)
# The window is there before DOSBox reads its keys: the keys go to it again until a capture
# file shows.
for _ in $(seq 20); do
  sleep 0.5
  xdotool key --window "$window" ctrl+alt+F5 2> /dev/null || true
  sleep 0.3
  ls "$drive.capture"/*.avi > /dev/null 2>&1 && break
done
wait $run || true
video=$(ls -S "$drive.capture"/*.avi 2> /dev/null | head -1)
[ -n "$video" ] || { echo "capture.sh: DOSBox wrote no capture" >&2; exit 1; }
ffmpeg -v error -y -i "$video" -f rawvideo -pix_fmt rgb565le "$out"
