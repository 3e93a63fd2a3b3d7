#!/usr/bin/env bash
# Debian's RetroArch running kaax_libretro.so on a virtual display of the test's own, as an
# unprivileged user, with a config of the test's own in a folder of its own (HOME too), so
# nothing of the user's is read or written, on the user's own copy of the show (the intro opens
# its files for writing too): RetroArch's screenshot of frame N is kaax's frame N.
# Usage: retroarch_test.sh KAAX_BINARY CORE DATA_FOLDER
set -euo pipefail
kaax=$1 core=$2 data=$3
frames=900 seed=7
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in retroarch Xvfb dbus-run-session compare setpriv; do
  command -v "$tool" > /dev/null || fail "$tool is missing (the Makefile's packages bring it)"
done

work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null
  [[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/shots" "$work/show"
cp "$data/kaax.dat" "$data/kaax.ovr" "$work/show/"

# The display: Xvfb picks a free number and says which.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb gave no display"
display=":$(cat "$work/display")"

# Everything RetroArch keeps goes to the work folder; no history, no gamemode, no sound or MIDI
# device, no vsync or audio sync: it runs its frames as fast as the core gives them.
cat > "$work/retroarch.cfg" << CFG
config_save_on_exit = "false"
video_driver = "sdl2"
video_vsync = "false"
video_gpu_screenshot = "false"
video_font_enable = "false"
audio_driver = "null"
audio_sync = "false"
midi_driver = "null"
input_driver = "sdl2"
input_joypad_driver = "null"
joypad_driver = "null"
menu_driver = "rgui"
history_list_enable = "false"
content_runtime_log = "false"
gamemode_enable = "false"
pause_nonactive = "false"
suspend_screensaver_enable = "false"
global_core_options = "true"
core_options_path = "$work/home/options.cfg"
system_directory = "$work/home"
savefile_directory = "$work/home"
savestate_directory = "$work/home"
screenshot_directory = "$work/shots"
libretro_info_path = "$work/home"
CFG
echo "kaax_seed = \"$seed\"" > "$work/home/options.cfg"
chown -R 65534:65534 "$work"

as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
shot="$work/shots/frame.png"
# Without a D-Bus session bus RetroArch 1.14 aborts at start: it gets one of its own.
if ! as_user env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/home" DISPLAY="$display" \
    timeout 20 dbus-run-session -- retroarch --config "$work/retroarch.cfg" -L "$core" \
    "$work/show/kaax.dat" --verbose --max-frames "$frames" --max-frames-ss --max-frames-ss-path "$shot" \
    > "$work/retroarch.log" 2>&1; then
  tail -20 "$work/retroarch.log"
  fail "RetroArch did not run its $frames frames"
fi
[[ -s "$shot" ]] || { tail -20 "$work/retroarch.log"; fail "RetroArch wrote no screenshot"; }
grep -q "Wait a moment for KAAX stuff" "$work/retroarch.log" ||
  fail "the core's console lines are not in RetroArch's log"

"$kaax" --headless --dir "$data" --seed "$seed" --screenshot "$frames:$work/kaax.png" \
  --until "$frames" > /dev/null 2>&1 || [[ $? -eq 124 ]] || fail "kaax failed"
differing=$(compare -metric AE "$shot" "$work/kaax.png" null: 2>&1 || true)
[[ "$differing" == "0" ]] || fail "RetroArch's frame $frames differs from kaax's in $differing pixels"
size=$(identify -format '%wx%h' "$shot")
echo "RetroArch's frame $frames ($size) is kaax's frame $frames pixel for pixel"
