# A virtual desktop for the tests that drive whole programs as a user
# would (sourced by them): an X server, keys, waiting, the program's end.
# The caller sets TMP (a scratch folder it removes); the program's stderr
# goes to $TMP/err and its process id to APP_PID. The caller's drux_windows
# lists the program's mapped windows, one a line: the id, then what the
# window is (its kind, or its size where the system cannot tell).

fail() {
  echo "FAIL: $*"
  if [ -s "$TMP/err" ]; then
    echo "  program's stderr:"
    tail -n 20 "$TMP/err" | sed 's/^/    /'
  fi
  exit 1
}

# Polls a command every 0.2 s until it succeeds; 1 after the timeout.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  while ! "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
  return 0
}

# The X server, on a display number it picks itself; sets DISPLAY and
# DESKTOP (its size, WxH).
desktop_start() {  # SCREEN (WxHxDEPTH)
  : >"$TMP/display"
  # -noreset: a server reset when the last client leaves refuses the next one.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$TMP/display" 2>"$TMP/xvfb.log" &
  DESKTOP_XVFB=$!
  wait_for 30 test -s "$TMP/display" || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
  export DISPLAY=:$(head -n 1 "$TMP/display")
  wait_for 30 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
  DESKTOP=$(xdpyinfo | awk '/dimensions:/ {print $2}')
}

desktop_stop() {
  [ -n "${DESKTOP_XVFB:-}" ] && kill "$DESKTOP_XVFB" 2>/dev/null
  DESKTOP_XVFB=""
}

# The screen must be back in the size it had at the start.
check_desktop() {
  local now
  now=$(xdpyinfo | awk '/dimensions:/ {print $2}')
  [ "$now" = "$DESKTOP" ] || fail "desktop mode not restored: $now instead of $DESKTOP"
}

# Keys go through XTEST to the focused window, as a user's would.
press() {  # WINDOW KEY...
  timeout 10 xdotool windowfocus --sync "$1" >/dev/null 2>&1 || timeout 10 xdotool windowfocus "$1"
  shift
  timeout 10 xdotool key --delay 80 "$@"
}

# Root-mean-square difference of two screenshots reduced to 32 x 24 region
# means (0 to 1): the film grain, which changes every frame even while the
# music stands still, averages out; motion does not.
motion() {
  convert "$1" -filter Box -resize '32x24!' "$TMP/m1.png"
  convert "$2" -filter Box -resize '32x24!' "$TMP/m2.png"
  compare -metric RMSE "$TMP/m1.png" "$TMP/m2.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }

window_of() { drux_windows | awk -v k="$1" '$2 == k {print $1; exit}'; }
has_window() { [ -n "$(window_of "$1")" ]; }
no_windows() { [ -z "$(drux_windows)" ]; }
demo_size() { xwininfo -id "$(window_of demo)" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
fills_screen() { [ "$(demo_size)" = "$DESKTOP" ]; }
# GTK names the window class after the program with a capital letter; the
# program's own dialog leaves it as it is.
gtk_window() { xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"Quenzal"'; }

shot() { import -window root "$1" 2>/dev/null; }
# A frame of the show has many colours; the loading bar only two, the
# pause one.
playing() {
  app_running || return 0
  shot "$TMP/shot.png" || return 1
  local colours
  colours=$(convert "$TMP/shot.png" -format "%k" info:)
  [ "${colours:-0}" -gt 16 ]
}

# The setup dialog up (KIND in the caller's drux_windows), its id in
# DIALOG, and no demo window beside it.
wait_for_dialog() {  # KIND
  wait_for 60 has_window "$1" || fail "no setup dialog within 60 s"
  DIALOG=$(window_of "$1")
  has_window demo && fail "a demo window exists while the setup dialog is shown"
}
app_gone() { ! app_running; }

# After Enter in the setup dialog: the demo's window takes the dialog's
# place, covers the desktop (full screen is ticked by default) and plays
# within STARTUP_TIMEOUT; the caller's `started` dates the report.
reach_playback() {  # DIALOG_KIND
  wait_for 60 has_window demo || fail "no demo window within 60 s of pressing Enter"
  has_window "$1" && fail "the setup dialog is still on screen with the demo window"
  wait_for 20 fills_screen || fail "the full-screen window is $(demo_size), the screen $DESKTOP"
  wait_for $STARTUP_TIMEOUT playing || fail "no playback picture within $STARTUP_TIMEOUT s"
  app_running || fail "the program ended before playback"
  echo "  playback after $((SECONDS - started)) s"
}

# Waits for the program to end; its exit code goes to APP_RC.
finish_app() {  # SECONDS
  wait_for "$1" app_gone || fail "the program is still running after $1 s"
  wait "$APP_PID"
  APP_RC=$?
  APP_PID=""
}

# Escape until the program has gone (keys reach it between frames, so one
# can be lost), then exit code 0.
quit_with_escape() {  # WINDOW
  local end=$((SECONDS + 40))
  while app_running && [ $SECONDS -lt $end ]; do
    press "$1" Escape
    wait_for 5 app_gone
  done
  finish_app 5
  [ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after Escape, expected 0"
}

# "Exit" in the setup dialog by keys: the focus starts on the mode list;
# Tab goes to the aspect list, "Fullscreen", "Full quality", then "Exit",
# which takes Enter as its own click. Then exit code 0, and no demo window on the way
# (DEMO_SHOWN is a command that succeeds when one is up).
leave_with_exit() {  # DIALOG DEMO_SHOWN...
  local dialog=$1
  shift
  press "$dialog" Tab Tab Tab Tab Return
  local end=$((SECONDS + 30))
  while app_running && [ $SECONDS -lt $end ]; do
    "$@" && fail "a demo window opened after \"Exit\""
    sleep 0.1
  done
  finish_app 1
  [ "$APP_RC" -eq 0 ] || fail "exit code $APP_RC after \"Exit\", expected 0"
}

# Return on the error box ends the program with exit code 1, no window
# left (the caller's no_windows) and the desktop back.
dismiss_fatal_box() {  # BOX
  press "$1" Return
  finish_app 30
  [ "$APP_RC" -eq 1 ] || fail "exit code $APP_RC after the fatal error, expected 1"
  wait_for 10 no_windows || fail "windows left after the fatal error: $(drux_windows)"
  check_desktop
}
