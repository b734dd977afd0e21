#!/usr/bin/env bash
# The Linux release archive (tools/build-linux.sh) on a clean system: a
# minimal Debian 12 with only a desktop's graphics and sound libraries
# (tools/linux/clean-root.sh, made once and kept), seen through an overlay so
# it stays as it is, the archive unpacked into it, the programs run there
# (chroot) on a virtual X server of this machine (1280 x 720, 24 bits):
#   - the archive, named with the build's version, holds one folder with the
#     programs, the GTK module, data/ and a readme naming the version and the
#     oldest glibc; the programs load only what a bare desktop has, and none
#     of the libraries the build links is installed in the system;
#   - quenzal-render renders three moments as the build's renderer does;
#   - quenzal without GTK: the program's own dialog (Escape ignored, Enter
#     runs), full screen, the picture changes while the music plays (SDL's
#     dummy audio device), Escape ends it with code 0 and the desktop mode
#     back; "Exit" by keys; a missing soundtrack ends in SDL's message box
#     and code 1;
#   - quenzal with GTK added to the system (a layer of its own): GTK's dialog.
# Needs root (chroot, mounts); every mount goes when the test ends, however
# it ends. The clean system lives in QUENZAL_CLEAN_ROOT (default
# /var/cache/quenzal-clean-root).
# Usage: tests/test_linux_archive.sh [native build dir], from the project root.
# Screenshots are kept in build-linux/e2e/.
set -uo pipefail

ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
CLEAN=${QUENZAL_CLEAN_ROOT:-/var/cache/quenzal-clean-root}
SHOTS=$ROOT/build-linux/e2e
STARTUP_TIMEOUT=150   # dialog to playback: resource loading on llvmpipe is slow
MOMENTS="5.5 13 26"
RUN_PREFIX=/tmp/quenzal-clean-run.

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a clean system needs root (chroot, mounts)"
  exit 77
fi
for tool in Xvfb xdotool xwininfo xprop xdpyinfo import convert compare chroot mount timeout; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh)"; exit 1; }
done
VERSION=$(cat "$ROOT/build-linux/release/version.txt" 2>/dev/null) || { echo "FAIL: no Linux release build (tools/build-linux.sh)"; exit 1; }
ARCHIVE=$ROOT/dist/quenzal-$VERSION-linux-x86_64.tar.gz
[ -f "$ARCHIVE" ] || { echo "FAIL: no $ARCHIVE (tools/build-linux.sh)"; exit 1; }

# A run killed outright (a time limit) leaves its mounts: take them down
# before anything else, innermost first, and its folder with them.
mounts_under() { awk -v p="$1/" 'index($2, p) == 1 {print $2}' /proc/mounts | sort -r; }
for old in "$RUN_PREFIX"*; do
  [ -d "$old" ] || continue
  pid=$(cat "$old/pid" 2>/dev/null)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && continue
  for m in $(mounts_under "$old"); do umount "$m" 2>/dev/null || umount -l "$m"; done
  [ -z "$(mounts_under "$old")" ] && rm -rf --one-file-system "$old"
done

TMP=$(mktemp -d "${RUN_PREFIX}XXXXXX")
echo $$ >"$TMP/pid"
mkdir -p "$SHOTS"
APP_PID=""
MOUNTS=()
. "$ROOT/tests/support/desktop.sh"
. "$ROOT/tests/support/frames.sh"
cleanup() {
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null
  desktop_stop
  wait 2>/dev/null
  local i
  for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
    umount "${MOUNTS[$i]}" 2>/dev/null || umount -l "${MOUNTS[$i]}"
  done
  # Never delete through a mount that is still there.
  if [ -z "$(mounts_under "$TMP")" ]; then
    rm -rf --one-file-system "$TMP"
  else
    echo "mounts left under $TMP: $(mounts_under "$TMP" | tr '\n' ' ')"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mount_at() {  # MOUNT-ARGUMENTS... POINT
  mount "$@" || fail "mount $*"
  MOUNTS+=("${*: -1}")
}

# --- The clean system --------------------------------------------------------
echo "The clean system"
started=$SECONDS
"$ROOT/tools/linux/clean-root.sh" --gtk "$CLEAN" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "the clean system could not be made"
echo "  ready in $((SECONDS - started)) s"

# A system from the clean one (and the layers given, above it) in which the
# archive is unpacked to /opt; the clean one stays untouched. Sets SYS.
system_up() {  # NAME LOWER-FOLDERS (colon-separated, uppermost first)
  local base=$TMP/$1
  mkdir -p "$base/upper" "$base/work" "$base/root"
  mount_at -t overlay overlay -o "lowerdir=$2,upperdir=$base/upper,workdir=$base/work" "$base/root"
  SYS=$base/root
  mount_at -t proc proc "$SYS/proc"
  mount_at --bind /dev "$SYS/dev"
  mkdir -p "$SYS/tmp/.X11-unix"
  mount_at --bind /tmp/.X11-unix "$SYS/tmp/.X11-unix"
  tar -xzf "$ARCHIVE" -C "$SYS/opt" || fail "the archive does not unpack"
}
# A command in the system with nothing of this machine's environment but
# the display.
in_system() { chroot "$SYS" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp DISPLAY="${DISPLAY:-}" "$@"; }

# --- The archive ---------------------------------------------------------------
echo "The archive $(basename "$ARCHIVE")"
top=$(tar -tzf "$ARCHIVE" | cut -d/ -f1 | sort -u)
[ "$top" = quenzal ] || fail "the archive holds $top instead of one folder quenzal"
system_up plain "$CLEAN"
APP=$SYS/opt/quenzal
for f in quenzal quenzal-render lib/quenzal-gtk.so readme.txt; do
  [ -s "$APP/$f" ] || fail "no quenzal/$f in the archive"
done
for f in quenzal quenzal-render; do [ -x "$APP/$f" ] || fail "quenzal/$f is not executable"; done
for f in "$ROOT"/data/*; do
  cmp -s "$f" "$APP/data/$(basename "$f")" || fail "data/$(basename "$f") differs from the source tree's"
done
"$ROOT/tools/linux/check-needs.sh" "$APP/quenzal" "$APP/quenzal-render" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "the programs need libraries a bare desktop may not have"
glibc=$("$ROOT/tools/linux/check-needs.sh" --glibc "$APP/quenzal" "$APP/quenzal-render" "$APP/lib/quenzal-gtk.so")
grep -q "^Version $VERSION, for Linux" "$APP/readme.txt" || fail "the readme does not name version $VERSION"
grep -q "glibc $glibc or newer" "$APP/readme.txt" || fail "the readme does not name glibc $glibc"
grep -q "@[A-Z]*@" "$APP/readme.txt" && fail "the readme has a placeholder left"
echo "  ok: glibc $glibc or newer; $(du -k "$ARCHIVE" | cut -f1) KB"

echo "The clean system has none of the build's libraries"
for p in libsdl2-2.0-0 libglu1-mesa libjpeg62-turbo libpng16-16 libgtk-3-0 libgtk-3-dev libsdl2-dev; do
  in_system dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" &&
    fail "the clean system has $p"
done
for f in quenzal quenzal-render; do
  missing=$(in_system ldd "/opt/quenzal/$f" 2>&1 | grep "not found")
  [ -z "$missing" ] || fail "$f misses libraries in the clean system: $missing"
done
echo "  ok: $(in_system ldd --version | head -n 1)"

# --- quenzal-render ---------------------------------------------------------------
echo "quenzal-render renders what the build's renderer renders"
want="quenzal-render $VERSION"
got=$(in_system /opt/quenzal/quenzal-render --version)
[ "$got" = "$want" ] || fail "quenzal-render --version says '$got', want '$want'"
times=$(echo $MOMENTS | tr ' ' ',')
mkdir -p "$TMP/host" "$SYS/tmp/frames"
render_moments "$BUILD/quenzal-render" "$TMP/host" "$MOMENTS" --aspect 16:9 || fail "the build's renderer failed"
: >"$TMP/err"
DISPLAY="" in_system SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
  /opt/quenzal/quenzal-render --size 320x180 --aspect 16:9 --times "$times" --out /tmp/frames >"$TMP/out" 2>"$TMP/err" ||
  fail "quenzal-render failed in the clean system"
failed=0
for t in $MOMENTS; do
  [ -f "$SYS/tmp/frames/$t.png" ] || fail "quenzal-render wrote no $t.png"
  cp "$SYS/tmp/frames/$t.png" "$SHOTS/render-$t.png"
  compare_frames "$t" "$TMP/host/$t.png" "$SYS/tmp/frames/$t.png" | sed 's/^/  /' || failed=1
done
[ $failed -eq 0 ] || fail "the clean system's frames differ from the build's"

# --- quenzal end to end ------------------------------------------------------------
desktop_start 1280x720x24
echo "Xvfb on $DISPLAY, desktop $DESKTOP"

# Mapped top-level windows titled "DRUX", one a line: id and kind. The
# setup dialog (GTK's or the program's own) and SDL's message box are
# dialog windows, the demo a normal one.
drux_windows() {
  local id kind
  for id in $(xwininfo -root -children 2>/dev/null | awk '$2 == "\"DRUX\":" {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    case "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" in
      *_NET_WM_WINDOW_TYPE_DIALOG*) kind=dialog ;;
      *) kind=demo ;;
    esac
    echo "$id $kind"
  done
}

# The program in the system, started from / (not its folder): it finds
# data/ and the GTK module beside itself.
start_app() {  # PROGRAM (inside the system)
  : >"$TMP/err"
  (exec chroot "$SYS" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
     LP_NUM_THREADS=2 "$1" >"$TMP/out" 2>"$TMP/err") &
  APP_PID=$!
}
# Nothing on stderr about a library that could not be loaded.
no_library_errors() {
  grep -iE "cannot open shared|error while loading|undefined symbol|Gtk-WARNING" "$TMP/err" &&
    fail "library trouble on stderr"
  return 0
}

echo "quenzal without GTK: its own dialog, Enter, play, Escape"
started=$SECONDS
start_app /opt/quenzal/quenzal
wait_for_dialog dialog
gtk_window "$DIALOG" && fail "a GTK dialog in a system without GTK"
shot "$SHOTS/own-dialog.png"
press "$DIALOG" Escape
sleep 0.5
[ "$(window_of dialog)" = "$DIALOG" ] || fail "Escape closed the setup dialog"
press "$DIALOG" Return
reach_playback dialog
# The show opens dark and blurred; the logo is up after about half a minute.
sleep 25
shot "$TMP/before.png"
sleep 1
shot "$SHOTS/playing.png"
change=$(motion "$TMP/before.png" "$SHOTS/playing.png")
echo "  picture change $change over 1 s"
awk -v m="$change" 'BEGIN {exit !(m > 0.02)}' || fail "the picture does not change while the music plays ($change)"
quit_with_escape "$(window_of demo)"
wait_for 10 no_windows || fail "windows left after the end: $(drux_windows)"
check_desktop
no_library_errors
echo "  ok ($((SECONDS - started)) s)"

echo "quenzal without GTK: \"Exit\" leaves before any demo window"
started=$SECONDS
start_app /opt/quenzal/quenzal
wait_for_dialog dialog
leave_with_exit "$DIALOG" has_window demo
no_windows || fail "windows left after \"Exit\": $(drux_windows)"
echo "  ok ($((SECONDS - started)) s)"

echo "quenzal without GTK: a missing soundtrack ends in SDL's box and exit code 1"
started=$SECONDS
cp -a "$SYS/opt/quenzal" "$SYS/opt/nosound"
rm "$SYS/opt/nosound/data/soundtrack.mp3"
start_app /opt/nosound/quenzal
wait_for_dialog dialog
press "$DIALOG" Return
wait_for 60 has_window demo || fail "no demo window within 60 s of pressing Enter"
wait_for $STARTUP_TIMEOUT has_window dialog || fail "no error box within $STARTUP_TIMEOUT s"
shot "$SHOTS/error-box.png"
wait_for 10 grep -q "DRUX error: error opening tune" "$TMP/err" || fail "the fatal text is not on stderr"
dismiss_fatal_box "$(window_of dialog)"
echo "  ok ($((SECONDS - started)) s)"

# --- With GTK ---------------------------------------------------------------------
echo "quenzal with GTK added: GTK's dialog, Enter, play, Escape"
started=$SECONDS
system_up gtk "$CLEAN-gtk:$CLEAN"
start_app /opt/quenzal/quenzal
wait_for_dialog dialog
gtk_window "$DIALOG" || fail "not GTK's dialog, though GTK is installed"
shot "$SHOTS/gtk-dialog.png"
press "$DIALOG" Return
wait_for 60 has_window demo || fail "no demo window within 60 s of pressing Enter"
wait_for $STARTUP_TIMEOUT playing || fail "no playback picture within $STARTUP_TIMEOUT s"
quit_with_escape "$(window_of demo)"
wait_for 10 no_windows || fail "windows left after the end: $(drux_windows)"
check_desktop
no_library_errors
echo "  ok ($((SECONDS - started)) s)"
echo "PASS (screenshots in $SHOTS)"
