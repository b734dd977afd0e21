# A Windows desktop for the Windows tests, sourced by them: Wine (Debian's
# wine64, whose loader is not on the PATH) with its own prefix in the build
# folder, a virtual X server, and a PulseAudio server with a null sink for
# Wine's waveOut. wine_env_start starts them, wine_env_stop ends them (the
# caller's EXIT trap should call it). After wine_env_start:
#   $WINE          the loader: "$WINE" program.exe args
#   $DISPLAY       the X server, $DESKTOP its size (WxH)
#   $PULSE_SERVER  the sound server; its null sink is "quenzal"
# Needs tests/support/desktop.sh sourced first, TMP (a scratch folder the
# caller removes) and WINE_ENV_DIR (where the prefix lives, kept between
# runs).

wine_env_start() {  # SCREEN (WxHxDEPTH)
  local screen=${1:-1024x768x24}
  WINE=$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$') || true
  [ -x "$WINE" ] || fail "Debian's wine64 is not installed (tools/install-deps.sh)"
  WINESERVER=$(dirname "$WINE")/wineserver
  for tool in Xvfb xdpyinfo pulseaudio pactl; do
    command -v $tool >/dev/null || fail "$tool is missing (tools/install-deps.sh)"
  done
  mkdir -p "$WINE_ENV_DIR"
  export WINEPREFIX=$WINE_ENV_DIR/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LP_NUM_THREADS=2

  desktop_start "$screen"

  # The sound server, private to this run; root needs --system=false and
  # a runtime folder of its own.
  export PULSE_RUNTIME_PATH=$TMP/pulse PULSE_STATE_PATH=$TMP/pulse
  mkdir -p "$PULSE_RUNTIME_PATH"
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
    --load="module-null-sink sink_name=quenzal" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
    >"$TMP/pulse.log" 2>&1 &
  WINE_ENV_PULSE=$!
  wait_for 30 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(tail -n 5 "$TMP/pulse.log")"
  pactl set-default-sink quenzal

  # The prefix is made once and kept (its first start takes a minute).
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix in $WINEPREFIX"
    "$WINE" wineboot -i >"$WINE_ENV_DIR/wineboot.log" 2>&1 || true
    "$WINESERVER" -w
    [ -f "$WINEPREFIX/system.reg" ] || fail "wineboot made no prefix: $(tail -n 5 "$WINE_ENV_DIR/wineboot.log")"
  fi
  echo "Wine desktop on $DISPLAY ($DESKTOP), sound server $PULSE_SERVER"
}

wine_env_stop() {
  [ -n "${WINESERVER:-}" ] && "$WINESERVER" -k >/dev/null 2>&1
  [ -n "${WINE_ENV_PULSE:-}" ] && kill "$WINE_ENV_PULSE" 2>/dev/null
  desktop_stop
  wait 2>/dev/null
  WINE_ENV_PULSE=""
}
