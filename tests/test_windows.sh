#!/usr/bin/env bash
# The Windows programs under Wine, as a Windows user meets them: the release
# archives (tools/build-windows.sh) unpacked into a folder, on a virtual X
# server (1024 x 768, 24 bits) with a null sound sink.
#   - both archives, named with the build's version, hold the programs,
#     data/ and readme.txt (which names the version), and the programs
#     import only DLLs that ship with Windows (the 32-bit ones are only
#     checked: they cannot run on this machine);
#   - the Windows-side checks of the Win32 backends (window and WGL, setup
#     dialog, waveOut clock, child processes);
#   - quenzal-render.exe says the build's version and renders three moments
#     that the Linux renderer also renders here; they must agree within the
#     golden-frame tolerance;
#   - quenzal.exe end to end: the Win32 dialog, Enter runs it full screen,
#     the picture moves and the sound plays, Space pauses both, Escape ends
#     it with code 0 and the desktop mode back; "Exit" gives 0 and no demo
#     window; a missing soundtrack gives the error box and code 1.
#   - quenzal-edit.exe (the editing build) against a sync editor
#     (tests/support/fake_sync_editor.cpp, the program fake-sync-editor):
#     greeting, track requests, keys, a save read back, a row while playing.
# Usage: tests/test_windows.sh [native build dir], from the project root.
# Screenshots are kept in build-windows/e2e/ for a look afterwards.
set -uo pipefail

ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
WINBUILD=$ROOT/build-windows
SHOTS=$WINBUILD/e2e
STARTUP_TIMEOUT=180   # dialog to playback: loading on llvmpipe under Wine is slow

for tool in xdotool xwininfo xdpyinfo import convert compare parec sox unzip timeout; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh)"; exit 1; }
done
# The archives of the version the cross build made.
VERSION=$(cat "$WINBUILD/win64/version.txt" 2>/dev/null) || { echo "FAIL: no Windows build (tools/build-windows.sh)"; exit 1; }
declare -A ZIP
for zip in win64 win32; do
  ZIP[$zip]=$ROOT/dist/quenzal-$VERSION-$zip.zip
  [ -f "${ZIP[$zip]}" ] || { echo "FAIL: no dist/quenzal-$VERSION-$zip.zip (tools/build-windows.sh)"; exit 1; }
done

TMP=$(mktemp -d)
mkdir -p "$SHOTS"
APP_PID=""
WINE_ENV_DIR=$WINBUILD/wine
. "$ROOT/tests/support/desktop.sh"
. "$ROOT/tests/support/wine_env.sh"
. "$ROOT/tests/support/frames.sh"
cleanup() {
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null
  wine_env_stop
  rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- The archives ------------------------------------------------------------
echo "The release archives"
for zip in win64 win32; do
  mkdir -p "$TMP/$zip"
  unzip -q "${ZIP[$zip]}" -d "$TMP/$zip" || fail "$(basename "${ZIP[$zip]}") does not unpack"
  for f in quenzal.exe quenzal-render.exe readme.txt data/soundtrack.mp3 data/quenzal-logo-text2.obj; do
    [ -s "$TMP/$zip/quenzal/$f" ] || fail "quenzal-$zip.zip has no quenzal/$f"
  done
  grep -q "^Version $VERSION, for Windows" "$TMP/$zip/quenzal/readme.txt" || fail "quenzal-$zip.zip's readme does not name version $VERSION"
  grep -q "@VERSION@" "$TMP/$zip/quenzal/readme.txt" && fail "quenzal-$zip.zip's readme has a placeholder left"
  for f in "$ROOT"/data/*; do
    cmp -s "$f" "$TMP/$zip/quenzal/data/$(basename "$f")" || fail "quenzal-$zip.zip: data/$(basename "$f") differs"
  done
  "$ROOT/tools/windows/check-imports.sh" "$TMP/$zip/quenzal/quenzal.exe" "$TMP/$zip/quenzal/quenzal-render.exe" ||
    fail "quenzal-$zip.zip's programs need DLLs that Windows does not ship"
done
x86_64-w64-mingw32-objdump -f "$TMP/win32/quenzal/quenzal.exe" | grep 'pei-i386' >/dev/null || fail "quenzal-win32.zip's quenzal.exe is not a 32-bit program"
x86_64-w64-mingw32-objdump -p "$TMP/win64/quenzal/quenzal.exe" | grep 'Subsystem.*Windows GUI' >/dev/null ||
  fail "quenzal.exe is not a GUI program (a console window would open with it)"
echo "  ok"

APP=$TMP/win64/quenzal
wine_env_start 1024x768x24

# --- The Win32 backends, checked from inside -----------------------------------
echo "The Win32 backends"
# Each runs in the project root; some take arguments.
declare -A TEST_ARGS=([test_win32_window]="--screen $DESKTOP" [test_win32_audio]="data/soundtrack.mp3")
for t in "$WINBUILD"/win64/tests/test_win32_*.exe; do
  name=$(basename "$t" .exe)
  # shellcheck disable=SC2086
  if timeout 300 "$WINE" "$t" ${TEST_ARGS[$name]:-} >"$TMP/$name.log" 2>&1; then
    echo "  ok   $name ($(grep -c '^ok' "$TMP/$name.log") cases)"
  else
    sed 's/^/    /' "$TMP/$name.log"
    fail "$name"
  fi
done

# --- The same frames on both platforms ----------------------------------------
echo "quenzal-render.exe says its version and renders what the Linux renderer renders"
got=$(cd "$APP" && timeout 60 "$WINE" quenzal-render.exe --version 2>/dev/null | tr -d '\r')
[ "$got" = "quenzal-render $VERSION" ] || fail "quenzal-render.exe --version says '$got', want 'quenzal-render $VERSION'"
MOMENTS="5.5 13 26"
times=$(echo $MOMENTS | tr ' ' ',')
mkdir -p "$TMP/linux" "$TMP/wine"
render_moments "$BUILD/quenzal-render" "$TMP/linux" "$MOMENTS" --aspect 16:9 || fail "the Linux renderer failed"
(cd "$APP" && timeout 300 "$WINE" quenzal-render.exe --size 320x180 --aspect 16:9 --times "$times" --out "$TMP/wine" \
  >"$TMP/out" 2>"$TMP/err") || fail "quenzal-render.exe failed"
failed=0
for t in $MOMENTS; do
  [ -f "$TMP/wine/$t.png" ] || fail "quenzal-render.exe wrote no $t.png"
  size=$(identify -format '%wx%h' "$TMP/wine/$t.png")
  [ "$size" = 320x180 ] || fail "quenzal-render.exe's $t.png is $size"
  cp "$TMP/wine/$t.png" "$SHOTS/render-$t.png"
  compare_frames "$t" "$TMP/linux/$t.png" "$TMP/wine/$t.png" | sed 's/^/  /' || failed=1
done
[ $failed -eq 0 ] || fail "the Windows frames differ from the Linux ones"

# --- quenzal.exe end to end ----------------------------------------------------
# Wine shows each top-level window as an X window with its caption: the
# dialog, the demo window and the message boxes are all "DRUX". The demo
# window is the one that covers the desktop; before "Run" the other one is
# the setup dialog, after it an error box.
drux_windows() {  # one line each: id and size
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '$2 == "\"DRUX\":" {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    echo "$id $(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')"
  done
}
demo_window() { drux_windows | awk -v d="$DESKTOP" '$2 == d {print $1; exit}'; }
other_window() { drux_windows | awk -v d="$DESKTOP" '$2 != d {print $1; exit}'; }
has_demo() { [ -n "$(demo_window)" ]; }
has_other() { [ -n "$(other_window)" ]; }
start_app() {  # FOLDER
  : >"$TMP/err"
  (cd "$1" && exec "$WINE" quenzal.exe >"$TMP/out" 2>"$TMP/err") &
  APP_PID=$!
}

colours() { convert "$1" -format "%k" info:; }
# RMS level (0 to 1) of what the null sink plays for SECONDS.
sound_level() {
  timeout "$1" parec -d quenzal.monitor --raw --format=s16le --channels=2 --rate=44100 >"$TMP/sound.raw" 2>/dev/null
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$TMP/sound.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
# Two screenshots a second apart (the second kept as NAME.png), then two
# seconds of sound: MOTION and LEVEL.
watch() {  # NAME
  shot "$TMP/before.png"
  sleep 1
  shot "$SHOTS/$1.png"
  MOTION=$(motion "$TMP/before.png" "$SHOTS/$1.png")
  LEVEL=$(sound_level 2)
  echo "  $1: picture change $MOTION over 1 s, sound level $LEVEL"
}
# Wine's windows have no kinds: the dialog is the window that is not the
# demo's size.
wait_for_wine_dialog() {
  wait_for 90 has_other || fail "no setup dialog within 90 s"
  DIALOG=$(other_window)
  has_demo && fail "a demo window exists while the setup dialog is shown"
}

echo "quenzal.exe: the dialog, Enter, play, Space, Escape"
started=$SECONDS
start_app "$APP"
wait_for_wine_dialog
shot "$SHOTS/dialog.png"
geometry=$(drux_windows | awk -v w="$DIALOG" '$1 == w {print $2}')
echo "  setup dialog $geometry: $(colours "$SHOTS/dialog.png") colours"
press "$DIALOG" Escape
sleep 1
[ "$(other_window)" = "$DIALOG" ] || fail "Escape closed the setup dialog"
press "$DIALOG" Return
wait_for 60 has_demo || fail "no full-screen demo window within 60 s of pressing Enter"
has_other && fail "the setup dialog is still on screen with the demo window"
wait_for $STARTUP_TIMEOUT playing || fail "no playback picture within $STARTUP_TIMEOUT s"
app_running || fail "the program ended before playback"
echo "  playback after $((SECONDS - started)) s"
DEMO=$(demo_window)
# The show opens dark and blurred; the logo is up after about half a minute.
sleep 25
watch playing
awk -v m="$MOTION" 'BEGIN {exit !(m > 0.02)}' || fail "the picture does not change while the music plays ($MOTION)"
awk -v l="$LEVEL" 'BEGIN {exit !(l > 0.01)}' || fail "no sound while playing (level $LEVEL)"
press "$DEMO" space
sleep 1
watch paused
awk -v m="$MOTION" 'BEGIN {exit !(m < 0.005)}' || fail "the picture moves while paused ($MOTION)"
awk -v l="$LEVEL" 'BEGIN {exit !(l < 0.001)}' || fail "sound while paused (level $LEVEL)"
press "$DEMO" space
sleep 2
shot "$TMP/e.png"
resumed=$(motion "$SHOTS/paused.png" "$TMP/e.png")
awk -v m="$resumed" 'BEGIN {exit !(m > 0.02)}' || fail "Space did not resume the show ($resumed)"
quit_with_escape "$DEMO"
wait_for 10 no_windows || fail "windows left after the end: $(drux_windows)"
check_desktop
echo "  ok ($((SECONDS - started)) s)"

echo "quenzal.exe: \"Exit\" leaves before any demo window"
started=$SECONDS
start_app "$APP"
wait_for_wine_dialog
leave_with_exit "$DIALOG" has_demo
no_windows || fail "windows left after \"Exit\": $(drux_windows)"
echo "  ok ($((SECONDS - started)) s)"

echo "quenzal.exe: a missing soundtrack ends with the error box and exit code 1"
started=$SECONDS
RUN=$TMP/nosound
mkdir -p "$RUN/data"
cp "$APP"/*.exe "$RUN/"
for f in "$APP"/data/*; do
  [ "$(basename "$f")" = soundtrack.mp3 ] || ln -s "$f" "$RUN/data/"
done
start_app "$RUN"
wait_for_wine_dialog
press "$DIALOG" Return
wait_for 60 has_demo || fail "no full-screen demo window within 60 s of pressing Enter"
wait_for $STARTUP_TIMEOUT has_other || fail "no error box within $STARTUP_TIMEOUT s"
shot "$SHOTS/error-box.png"
wait_for 10 grep -q "DRUX error: error opening tune" "$TMP/err" || fail "the fatal text is not on stderr"
dismiss_fatal_box "$(other_window)"
echo "  ok ($((SECONDS - started)) s)"
echo "quenzal-edit.exe talks to a sync editor and saves its tracks"
started=$SECONDS
EDIT=$TMP/edit
mkdir -p "$EDIT/data"
cp "$WINBUILD/win64/quenzal-edit.exe" "$EDIT/" || fail "no quenzal-edit.exe in build-windows/win64"
cp "$APP"/data/* "$EDIT/data/"
: >"$TMP/port"
"$BUILD/tests/fake-sync-editor" "$TMP/port" $STARTUP_TIMEOUT >"$TMP/editor" 2>&1 &
EDITOR_PID=$!
wait_for 10 test -s "$TMP/port" || fail "the test editor did not start"
: >"$TMP/err"
(cd "$EDIT" && QUENZAL_EDITOR_PORT=$(cat "$TMP/port") exec "$WINE" quenzal-edit.exe --size 320x180 \
  >"$TMP/out" 2>"$TMP/err") &
APP_PID=$!
wait "$EDITOR_PID" || fail "the sync editor conversation: $(cat "$TMP/editor")"
sed 's/^/  /' "$TMP/editor"
saved() { grep -q "saved 2 tracks" "$TMP/err"; }
wait_for 20 saved || fail "quenzal-edit.exe did not save its tracks"
# The saved file holds the editor's keys in the player's format.
"$BUILD/tools/trackconv" decode "$EDIT/data/sync_partikle.track" >"$TMP/keys" || fail "the saved track does not read"
[ "$(grep -v "^#" "$TMP/keys")" = "$(printf '0 1.5 1\n64 3.25 0')" ] || fail "saved keys: $(cat "$TMP/keys")"
[ ! -e "$EDIT/data/sync_partikle.track.new" ] || fail "a temporary file was left"
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=""
echo "  ok ($((SECONDS - started)) s)"
echo "PASS (screenshots in $SHOTS)"
