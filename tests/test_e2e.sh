#!/usr/bin/env bash
# The whole program as a user meets it, on a virtual X server (1280 x 720,
# 24 bits): run with Enter, watch it play, leave with Escape; leave the
# dialog with "Exit", in GTK's dialog and in the program's own (taken
# without GTK); a missing soundtrack and a missing audio device, each
# ending in an error box.
# Usage: tests/test_e2e.sh [build dir], from the project root.
# Screenshots are kept in <build dir>/e2e/ for a look afterwards.
set -uo pipefail

# Up to three attempts, each in a process group of its own with a time
# limit: a step that hangs on a loaded machine costs one attempt, and the
# group is killed so nothing it started outlives it.
if [ -z "${E2E_ATTEMPT:-}" ]; then
  for attempt in 1 2 3; do
    E2E_ATTEMPT=$attempt setsid bash "$0" "$@" </dev/null &
    pid=$!
    ( sleep 240; kill -KILL -- -"$pid" ) >/dev/null 2>&1 </dev/null &
    dog=$!
    wait "$pid"
    rc=$?
    kill -KILL -- -"$pid" 2>/dev/null
    pkill -P "$dog" 2>/dev/null
    kill "$dog" 2>/dev/null
    wait "$dog" 2>/dev/null
    [ $rc -eq 0 ] && exit 0
    echo "attempt $attempt did not pass (code $rc)"
  done
  exit 1
fi

ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
BIN=$BUILD/quenzal
SHOTS=$BUILD/e2e
STARTUP_TIMEOUT=150   # dialog to playback: resource loading on llvmpipe is slow

for tool in Xvfb xdotool xwininfo xprop xdpyinfo import convert timeout gdb; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh)"; exit 1; }
done
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

TMP=$(mktemp -d)
mkdir -p "$SHOTS"
APP_PID=""
. "$ROOT/tests/support/desktop.sh"
cleanup() {
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null
  desktop_stop
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

desktop_start 1280x720x24
echo "Xvfb on $DISPLAY, desktop $DESKTOP"

# Mapped top-level windows captioned "DRUX", one a line: id and kind.
# The message boxes are dialog windows in the role "message", the GTK setup
# dialog another dialog window, the demo a normal window.
drux_windows() {
  local id kind props
  for id in $(xwininfo -root -children 2>/dev/null | awk '$2 == "\"DRUX\":" {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    props=$(xprop -id "$id" _NET_WM_WINDOW_TYPE WM_WINDOW_ROLE 2>/dev/null)
    case "$props" in
      *WM_WINDOW_ROLE*\"message\"*) kind=box ;;
      *_NET_WM_WINDOW_TYPE_DIALOG*) kind=setup ;;
      *) kind=demo ;;
    esac
    echo "$id $kind"
  done
}

# WRAP, when set, is a command line the program runs under.
start_app() {  # working directory, program
  : >"$TMP/err"
  (cd "$1" && exec env -u FUCK_DRUX -u QUENZAL_NO_GTK ${OVERRIDE:+FUCK_DRUX=1} ${NO_GTK:+QUENZAL_NO_GTK=1} SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER="${AUDIO_DRIVER:-dummy}" NO_AT_BRIDGE=1 LP_NUM_THREADS=2 \
     ${WRAP:-} "$2" >"$TMP/out" 2>"$TMP/err") &
  APP_PID=$!
}

# Brightness mean, its spread and the number of colours of a screenshot.
picture_stats() { convert "$1" -format "%[fx:mean] %[fx:standard_deviation] %k" info:; }

# Neither black nor uniform.
lit() {
  app_running || return 0
  import -window root "$TMP/shot.png" 2>/dev/null || return 1
  picture_stats "$TMP/shot.png" | awk '{exit !($1 > 0.01 && $2 > 0.01)}'
}


# --- Run with Enter, play, Escape --------------------------------------
echo "Enter runs the demo, Escape ends it"
started=$SECONDS
start_app "$ROOT" "$BIN"
wait_for_dialog setup
gtk_window "$DIALOG" || fail "the setup dialog is not GTK's, though GTK is there"
# Escape is ignored by the dialog; Enter runs it.
press "$DIALOG" Escape Return
reach_playback setup
# The show opens dark; give it a while to light up.
wait_for 60 lit || fail "the playback screen stays black or uniform: $(picture_stats "$TMP/shot.png")"
app_running || fail "the program ended during playback"
cp "$TMP/shot.png" "$SHOTS/demo.png"
echo "  playback screenshot: $(picture_stats "$SHOTS/demo.png") (mean, deviation, colours)"
DEMO=$(window_of demo)
quit_with_escape "$DEMO"
wait_for 10 no_windows || fail "windows left after the end: $(drux_windows)"
check_desktop
echo "  ok ($((SECONDS - started)) s)"

# --- "Exit" in the dialog ------------------------------------------------
echo "\"Exit\" leaves before any demo window"
started=$SECONDS
start_app "$ROOT" "$BIN"
wait_for_dialog setup
import -window root "$SHOTS/dialog.png"
leave_with_exit "$DIALOG" has_window demo
no_windows || fail "windows left after \"Exit\": $(drux_windows)"
echo "  ok ($((SECONDS - started)) s)"

# --- The program's own dialog ---------------------------------------------
echo "Without GTK: the program's own dialog ignores Escape, \"Exit\" leaves, sends nothing to itself"
started=$SECONDS
# Under gdb, every event the program sends and every window it destroys
# written to stdout: a dialog that waits in SDL on X11 sends wake-ups to
# its own window over a second connection, and one the server takes after
# the window is gone ends the program in Xlib's error handler.
cat >"$TMP/sends.gdb" <<'EOF'
set debuginfod enabled off
set startup-with-shell off
set pagination off
set breakpoint pending on
break XSendEvent
commands
silent
printf "sent to %lu\n", $rsi
continue
end
break XDestroyWindow
commands
silent
printf "destroyed %lu\n", $rsi
continue
end
run
quit $_isvoid($_exitcode) ? 128 : $_exitcode
EOF
WRAP="gdb -batch -nx -x $TMP/sends.gdb --args" NO_GTK=1 start_app "$ROOT" "$BIN"
wait_for_dialog setup
gtk_window "$DIALOG" && fail "GTK's dialog was shown with QUENZAL_NO_GTK set"
import -window root "$SHOTS/own-dialog.png"
press "$DIALOG" Escape
sleep 0.5
[ "$(window_of setup)" = "$DIALOG" ] || fail "Escape closed the program's own dialog"
leave_with_exit "$DIALOG" has_window demo
no_windows || fail "windows left after \"Exit\": $(drux_windows)"
grep -qx "destroyed $((DIALOG))" "$TMP/out" || fail "gdb saw no XDestroyWindow of the dialog: $(head -c 300 "$TMP/out")"
sent=$(grep -cx "sent to $((DIALOG))" "$TMP/out")
[ "$sent" -eq 0 ] || fail "$sent events sent to the dialog's own window"
echo "  ok ($((SECONDS - started)) s)"

# --- Fatal ends --------------------------------------------------------------
# Run from the started app's dialog to its fatal end: the error box, TEXT on
# stderr, exit code 1 once the box is dismissed, no window left, the desktop
# back. SHOT, when given, gets a screenshot of the box.
expect_fatal_box() {  # TEXT [SHOT]
  wait_for_dialog setup
  press "$DIALOG" Return
  wait_for $STARTUP_TIMEOUT has_window box || fail "no error box within $STARTUP_TIMEOUT s"
  if [ -n "${2:-}" ]; then import -window root "$2"; fi
  BOX=$(window_of box)
  wait_for 10 grep -q "$1" "$TMP/err" || fail "the fatal text is not on stderr"
  dismiss_fatal_box "$BOX"
}

# The program looks for data/ in its working directory and beside itself,
# and for the GTK module in lib/ beside itself: a copy of all three without
# one data file, in $RUN.
run_dir_without() {  # NAME FILE
  RUN=$TMP/$1
  mkdir -p "$RUN/data"
  cp "$BIN" "$RUN/quenzal"
  ln -s "$BUILD/lib" "$RUN/lib"
  for f in "$ROOT"/data/*; do
    [ "$(basename "$f")" = "$2" ] || ln -s "$f" "$RUN/data/"
  done
}

# --- A missing soundtrack --------------------------------------------------
echo "A missing data file ends with an error box and exit code 1"
started=$SECONDS
run_dir_without run soundtrack.mp3
start_app "$RUN" "$RUN/quenzal"
expect_fatal_box "error opening tune" "$SHOTS/error-box.png"
echo "  ok ($((SECONDS - started)) s)"
# --- No audio device ---------------------------------------------------------
echo "Without an audio device: the error box, exit code 1, the desktop back"
started=$SECONDS
# An audio driver that does not exist stands for a machine without sound.
AUDIO_DRIVER=no-such-driver start_app "$ROOT" "$BIN"
expect_fatal_box "DRUX error: failed to init bass"
echo "  ok ($((SECONDS - started)) s)"
# --- Warning boxes and the keyboard ----------------------------------------
echo "A message box takes the keyboard: Return closes one, Escape the next"
started=$SECONDS
# Under the developer override a missing image gives its box twice (its
# colour and its alpha), and the show goes on.
run_dir_without warn pallo.jpg
box_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
OVERRIDE=1 start_app "$RUN" "$RUN/quenzal"
wait_for_dialog setup
press "$DIALOG" Return
for key in Return Escape; do
  wait_for $STARTUP_TIMEOUT has_window box || fail "no message box within $STARTUP_TIMEOUT s"
  BOX=$(window_of box)
  # No focusing here: the box must have taken the keyboard itself.
  timeout 10 xdotool key "$key"
  wait_for 10 box_gone "$BOX" || fail "$key did not close the message box"
done
grep -q "DRUX error: error opening file: data/pallo.jpg" "$TMP/err" || fail "the message is not on stderr"
wait_for $STARTUP_TIMEOUT has_window demo || fail "no demo window after the boxes"
press "$(window_of demo)" Escape
finish_app 30
[ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after Escape, expected 0"
echo "  ok ($((SECONDS - started)) s)"
echo "PASS (screenshots in $SHOTS)"
