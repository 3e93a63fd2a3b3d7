#!/usr/bin/env bash
# kaax installed as a user installs it: a staged install run from an empty folder, with --dir,
# and with a folder that lacks the picture; the .deb's file list and lintian's verdict; the
# manual pages, the desktop entry and the AppStream metadata through their own validators.
# Usage: install_test.sh BUILD_FOLDER CHECK   (CHECK: run, package, documents)
set -euo pipefail
build=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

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
  echo "installed run, --dir, the bare folder and a boot floppy: as expected"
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
      /usr/share/doc/kaax/copyright /usr/share/doc/kaax/changelog.gz; do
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
