#!/usr/bin/env bash
# kaax installed as a user installs it: a staged install run from an empty folder, with --dir,
# and with a folder that lacks the picture, by root and by a user who may read the installed
# files but not write them; `make install` and `make uninstall` of a staged and a live install
# side by side; the .deb's file list and lintian's verdict; the manual pages, the desktop entry
# and the AppStream metadata through their own validators.
# Usage: install_test.sh BUILD_FOLDER CHECK [SOURCE_FOLDER]
#   CHECK: run, uninstall (which takes the source folder, for its Makefile), package, documents
set -euo pipefail
build=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A user's run: as root, nobody's, who owns none of the installed files; as a user, as it is.
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user="uid 65534"
else
  as_user=()
  user=$(id -un)
fi

app_id=$(sed -n 's/^KAAX_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no KAAX_APP_ID in $build/CMakeCache.txt"

stage() {
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr > "$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
}

# kaax ARGS... in folder $1, the exit code checked against $2; output in $work/out, $work/err.
run_in() {
  local folder=$1 expected=$2 program=$3
  shift 3
  local code=0
  (cd "$folder" && "$program" "$@" > "$work/out" 2> "$work/err") || code=$?
  [ "$code" = "$expected" ] || { cat "$work/err"; fail "$program $* in $folder: exit $code, not $expected"; }
}

case "$check" in
run)
  stage
  installed="$work/stage/usr/bin/kaax"
  [ -x "$installed" ] || fail "no installed kaax"
  # The reference: the build tree's kaax beside the build's data files.
  run_in "$build" 124 "$build/src/host/kaax" --headless --seed 3 --until 900 --screenshot "900:$work/reference.png"

  # From an empty folder the installed kaax finds the installed data files.
  mkdir "$work/empty"
  run_in "$work/empty" 124 "$installed" --headless --seed 3 --until 900 --screenshot "900:$work/installed.png"
  cmp -s "$work/reference.png" "$work/installed.png" || fail "the installed show differs from the build tree's"
  [ -z "$(ls -A "$work/empty")" ] || fail "the run left files in the empty folder"

  # --dir: a folder with a scroller file of its own is the intro's, wherever kaax starts.
  mkdir "$work/mine"
  cp "$build/kaax.dat" "$work/mine/KAAX.DAT"
  printf 'A line of my own\nAnd another one\n' > "$work/mine.txt"
  "$build/tools/kaaxtool/kaaxtool" ovr encode "$work/mine.txt" "$work/mine/kaax.ovr" > /dev/null
  run_in "$work/mine" 124 "$build/src/host/kaax" --headless --seed 3 --until 900 --screenshot "900:$work/mine-here.png"
  run_in "$work/empty" 124 "$installed" --headless --seed 3 --until 900 --dir "$work/mine" --screenshot "900:$work/mine-dir.png"
  cmp -s "$work/mine-here.png" "$work/mine-dir.png" || fail "--dir did not run the intro on the folder's files"
  ! cmp -s "$work/reference.png" "$work/mine-dir.png" || fail "--dir showed the installed files"

  # A folder without the picture: the intro's two lines, and it ends by itself.
  mkdir "$work/bare"
  cp "$work/mine/kaax.ovr" "$work/bare/"
  run_in "$work/empty" 0 "$installed" --headless --until 2000 --dir "$work/bare"
  grep -qF 'Fuck you, sucker !!!' "$work/out" || fail "no missing-picture line: $(cat "$work/out")"
  grep -qF 'try to hack this intro !' "$work/out" || fail "no second missing-picture line"

  # The installed kaaxtool reads the installed files.
  "$work/stage/usr/bin/kaaxtool" info "$work/stage/usr/share/kaax/kaax.ovr" > /dev/null ||
    fail "the installed kaaxtool cannot read the installed scroller file"
  # The installed kaaxtool makes a boot floppy on the installed kaax.img's system.
  "$work/stage/usr/bin/kaaxtool" boot-image "$build/kaax.dat" "$work/mine/kaax.ovr" "$work/mine.img" > /dev/null ||
    fail "the installed kaaxtool cannot make a boot floppy from the installed kaax.img"
  [ "$(stat -c %s "$work/mine.img")" = 1474560 ] || fail "the boot floppy is not of 1.44 MB"
  # ... and a DOS release with the installed KAAX.COM in it.
  "$work/stage/usr/bin/kaaxtool" release "$build/kaax.dat" "$work/mine/kaax.ovr" "$work/mine.zip" > /dev/null ||
    fail "the installed kaaxtool cannot make a DOS release with the installed KAAX.COM"
  unzip -p "$work/mine.zip" KAAX.COM | cmp -s - "$work/stage/usr/share/kaax/KAAX.COM" ||
    fail "the release's KAAX.COM is not the installed one"

  # A user: the installed files are root's, mode 0644, which the user may read and not write.
  chmod 755 "$work"
  mkdir -m 777 "$work/user"   # the user's screenshots
  run_in "$work/empty" 124 "${as_user[@]}" "$installed" --headless --seed 3 --until 900 --screenshot "900:$work/user/installed.png"
  cmp -s "$work/reference.png" "$work/user/installed.png" || fail "a user's installed show differs from the build tree's"
  ! grep -q 'no picture' "$work/err" || fail "a user's installed show said: $(cat "$work/err")"
  # --dir on a folder the user may read but not write.
  run_in "$work/empty" 124 "${as_user[@]}" "$installed" --headless --seed 3 --until 900 --dir "$work/mine" --screenshot "900:$work/user/mine-dir.png"
  cmp -s "$work/mine-here.png" "$work/user/mine-dir.png" || fail "a user's --dir on a read-only folder did not run its files"
  # A read-only mount of files without write permission, as a CD-ROM, where mounting can be done.
  mkdir "$work/disc"
  cp "$work/mine/KAAX.DAT" "$work/mine/kaax.ovr" "$work/disc/"
  chmod 444 "$work/disc/"*
  if unshare -m true 2> /dev/null; then
    run_in "$work/empty" 124 unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' \
      "$work/disc" "${as_user[@]}" "$installed" --headless --seed 3 --until 900 --dir "$work/disc" --screenshot "900:$work/user/disc.png"
    cmp -s "$work/mine-here.png" "$work/user/disc.png" || fail "the show on a read-only mount differs"
    disc="a read-only mount"
  else
    disc="no read-only mount (no mount namespace here)"
  fi

  # No picture: the intro's lines, and one line of kaax's that says where it looked. A copy of
  # the installed kaax in a folder of its own finds no data folder beside it.
  mkdir -p "$work/home/bin"
  cp "$installed" "$work/home/bin/kaax"
  run_in "$work/home" 0 "${as_user[@]}" "$work/home/bin/kaax" --headless --until 2000
  grep -qF 'Fuck you, sucker !!!' "$work/out" || fail "no missing-picture line from the copy: $(cat "$work/out")"
  [ "$(wc -l < "$work/err")" = 1 ] || fail "not one line on standard error: $(cat "$work/err")"
  grep -qF "kaax: the intro found no picture to show: $work/home (the current folder): kaax.dat and kaax.ovr: no such file; $work/home/share/kaax (the data folder beside the program): no such folder; run kaax in a folder that holds kaax.dat and kaax.ovr, or name one with --dir" "$work/err" ||
    fail "the copy's hint: $(cat "$work/err")"
  # --dir on a folder the user may not read.
  mkdir -m 000 "$work/locked"
  run_in "$work/empty" 0 "${as_user[@]}" "$installed" --headless --until 2000 --dir "$work/locked"
  grep -qF 'Fuck you, sucker !!!' "$work/out" || fail "no missing-picture line for a locked folder"
  grep -qF "kaax: the intro found no picture to show: $work/locked (--dir): kaax.dat and kaax.ovr: cannot read the folder: Permission denied" "$work/err" ||
    fail "the locked folder's hint: $(cat "$work/err")"
  echo "installed run, --dir, the bare folder, a boot floppy and a DOS release: as expected; as $user: the show from an empty folder, --dir on a read-only folder, $disc, and the hints"
  ;;
uninstall)
  source=$(cd "$3" && pwd)
  mk() { make -s -C "$source" --no-print-directory BUILD="$build" "$@" > "$work/make.log" 2>&1; }
  live="$work/live"   # stands for the live install: the same PREFIX, no DESTDIR
  mk install PREFIX="$live" || { cat "$work/make.log"; fail "make install PREFIX=$live failed"; }
  mk install PREFIX="$live" DESTDIR="$work/stage" || { cat "$work/make.log"; fail "the staged make install failed"; }
  [ -x "$live/bin/kaax" ] && [ -x "$work/stage$live/bin/kaax" ] || fail "the two installs are not both there"
  find "$live" -type f | sort > "$work/live.files"

  mk uninstall PREFIX="$live" DESTDIR="$work/stage" || { cat "$work/make.log"; fail "make uninstall DESTDIR= failed"; }
  [ -z "$(find "$work/stage" -type f)" ] || fail "the staged install's files stay: $(find "$work/stage" -type f | head -3)"
  [ ! -e "$work/stage$live/share/kaax" ] || fail "the staged share/kaax stays"
  find "$live" -type f | sort | cmp -s - "$work/live.files" || fail "make uninstall DESTDIR= removed files of the live install"

  # Nothing was installed there: nothing is removed, and it says so.
  ! mk uninstall PREFIX="$live" DESTDIR="$work/never" || fail "an uninstall of nothing succeeded"
  grep -qF "Nothing installed in $work/never$live" "$work/make.log" || fail "the uninstall of nothing said: $(cat "$work/make.log")"
  find "$live" -type f | sort | cmp -s - "$work/live.files" || fail "the uninstall of nothing removed files"

  mk uninstall PREFIX="$live" || { cat "$work/make.log"; fail "make uninstall failed"; }
  [ -z "$(find "$live" -type f)" ] || fail "the live install's files stay: $(find "$live" -type f | head -3)"
  echo "make uninstall with DESTDIR removed the staged install's $(wc -l < "$work/live.files") files and kept the live one's; then the live one's"
  ;;
package)
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  deb=$(ls "$work"/package/kaax_*_*.deb)
  [[ "$(basename "$deb")" =~ ^kaax_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb$ ]] || fail "package name $(basename "$deb")"
  dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' > "$work/files"
  for file in /usr/bin/kaax /usr/bin/kaaxtool /usr/share/kaax/kaax.dat /usr/share/kaax/kaax.ovr \
      /usr/share/kaax/KAAX.COM /usr/share/kaax/kaax.img /usr/share/man/man6/kaax.6.gz /usr/share/man/man1/kaaxtool.1.gz \
      "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
      /usr/share/doc/kaax/copyright /usr/share/doc/kaax/changelog.gz \
      "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libretro/kaax_libretro.so" \
      /usr/share/libretro/info/kaax_libretro.info; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
  done
  for size in 16 32 48 64 128 256; do
    grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$work/files" ||
      fail "the package lacks the ${size}x${size} icon"
  done
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "no library dependencies: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Maintainer | grep -q '@' || fail "no maintainer"
  lintian --tag-display-limit 0 "$deb" > "$work/lintian" 2> "$work/lintian.err" || true
  if grep -q '^E:' "$work/lintian"; then cat "$work/lintian"; fail "lintian found errors"; fi
  echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes, $(wc -l < "$work/files") entries; lintian: no error"
  ;;
documents)
  stage
  for page in "$work"/stage/usr/share/man/man*/*.gz; do
    source="$work/$(basename "$page" .gz)"   # mandoc checks the name's section against .TH
    zcat "$page" > "$source"
    warnings=$(groff -ww -man -Tutf8 -z "$source" 2>&1) || fail "groff cannot render $page"
    [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
    mandoc -Tlint -Wwarning "$source" || fail "mandoc warns on $page"
    MANWIDTH=80 man -l "$page" > /dev/null 2> "$work/man.err" || fail "man -l $page failed"
    [ ! -s "$work/man.err" ] || fail "man -l $page: $(cat "$work/man.err")"
  done
  desktop-file-validate "$work/stage/usr/share/applications/$app_id.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$work/stage/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata"
  echo "manual pages, desktop entry and AppStream metadata valid"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
