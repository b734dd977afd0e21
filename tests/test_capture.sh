#!/usr/bin/env bash
# Video capture end to end with the real ffmpeg: a two-second clip checked
# with ffprobe (frames, size, sound length and content, upright picture),
# then the failures: no ffmpeg on PATH, an ffmpeg that dies, and Ctrl+C.
# Usage: tests/test_capture.sh [build dir], from the project root.
set -uo pipefail

BUILD=$(cd "${1:-build}" && pwd)
RENDER=$BUILD/quenzal-render
unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2

for tool in ffmpeg ffprobe timeout awk; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh)"; exit 1; }
done
[ -x "$RENDER" ] || { echo "FAIL: no renderer at $RENDER"; exit 1; }

TMP=$(mktemp -d)
BG=""
cleanup() {
  [ -n "$BG" ] && kill -9 "$BG" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# One field of the first stream of a type: probe FILE v|a FIELD.
probe() {
  ffprobe -v error -select_streams "$2":0 -count_frames -show_entries stream="$3" -of csv=p=0 "$1" | head -n 1
}

# Seconds of music at demo time T, and T plus some seconds, as the renderer counts them.
calc() { awk "BEGIN { printf \"%.12g\", $1 }"; }
seconds_at() { calc "$1 * 64 * 3 / 28"; }
plus_seconds() { calc "$1 + $2 * 28 / 3 / 64"; }
near() { awk "BEGIN { d = ($1) - ($2); exit !(d <= $3 && -d <= $3) }"; }
above() { awk "BEGIN { exit !(($1) > ($2)) }"; }

# --- A two-second clip at 25 frames a second --------------------------------
FROM=4.5
TO=$(plus_seconds $FROM 2)
CLIP=$TMP/clip.mp4
if ! timeout 300 "$RENDER" --video "$CLIP" --size 160x90 --fps 25 --from $FROM --to "$TO" 2>"$TMP/clip.err"; then
  fail "the clip was not rendered"
  cat "$TMP/clip.err"
  exit 1
fi
[ -e "$CLIP.video.mp4" ] && fail "the silent intermediate file was left behind"

frames=$(probe "$CLIP" v nb_read_frames)
[ "$frames" = 50 ] || fail "clip has $frames frames, not 50"
size=$(probe "$CLIP" v width,height)
[ "$size" = "160,90" ] || fail "clip is $size, not 160,90"
[ "$(probe "$CLIP" v pix_fmt)" = yuv420p ] || fail "clip is not yuv420p"
[ "$(probe "$CLIP" v codec_name)" = h264 ] || fail "clip is not H.264"
video_len=$(probe "$CLIP" v duration)
audio_len=$(probe "$CLIP" a duration)
if [ -z "$audio_len" ]; then
  fail "clip has no audio stream"
else
  near "$video_len" 2.0 0.04 || fail "video lasts $video_len s, not 2"
  near "$audio_len" "$video_len" 0.04 || fail "audio lasts $audio_len s, video $video_len s"
fi

# Not black: the brightest frame's mean luma well above black (16).
brightest=$(ffprobe -v error -f lavfi "movie=$CLIP,signalstats" -show_entries frame_tags=lavfi.signalstats.YAVG \
  -of csv=p=0 | sort -n | tail -n 1)
above "${brightest:-0}" 30 || fail "clip looks black (brightest mean luma ${brightest:-none})"

# Upright: the first frame matches a still of the same moment, not its mirror.
"$RENDER" --size 160x90 --time $FROM --out "$TMP/still.png" 2>/dev/null || fail "no still at $FROM"
psnr() {
  ffmpeg -hide_banner -nostats -i "$CLIP" -i "$TMP/still.png" \
    -lavfi "[0:v]trim=end_frame=1[a];[1:v]$1[b];[a][b]psnr" -f null - 2>&1 | grep -o 'average:[0-9.]*' | cut -d: -f2
}
upright=$(psnr null)
flipped=$(psnr vflip)
above "${upright:-0}" "${flipped:-0} + 10" ||
  fail "first frame is not upright (PSNR ${upright:-?} dB against the still, ${flipped:-?} dB against its mirror)"

# In sync: the clip's sound minus the soundtrack from the first frame's
# moment is far quieter than the sound itself (a 10 ms shift is not).
start=$(seconds_at $FROM)
level() {
  ffmpeg -hide_banner -nostats "$@" -f null - 2>&1 | grep -m1 'RMS level dB' | grep -o '[-0-9.]*$'
}
own=$(level -i "$CLIP" -af astats)
diff=$(level -i "$CLIP" -ss "$start" -t 2 -i data/soundtrack.mp3 \
  -filter_complex '[0:a][1:a]amerge=inputs=2,pan=mono|c0=c0-c2,astats')
above "${own:-0} - 20" "${diff:-0}" ||
  fail "clip sound is not the soundtrack from ${start} s (difference ${diff:-?} dB, sound ${own:-?} dB)"

# --- No ffmpeg on PATH --------------------------------------------------------
env PATH="$TMP/nothing-here" "$RENDER" --video "$TMP/none.mp4" --size 160x90 --to 4.1 >"$TMP/none.out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "without ffmpeg the exit code is $rc, not 1"
grep -q 'Debian package "ffmpeg"' "$TMP/none.out" || fail "without ffmpeg: no word of the package: $(cat "$TMP/none.out")"
[ -e "$TMP/none.mp4" ] && fail "without ffmpeg a file was written"

# --- An ffmpeg that dies at once: an error, not a hang or a SIGPIPE death ----
mkdir -p "$TMP/fake"
printf '#!/bin/sh\nexit 3\n' >"$TMP/fake/ffmpeg"
chmod +x "$TMP/fake/ffmpeg"
timeout 120 env PATH="$TMP/fake:$PATH" "$RENDER" --video "$TMP/dead.mp4" --size 160x90 --from 4 --to 4.5 \
  >"$TMP/dead.out" 2>&1
rc=$?
[ $rc -eq 124 ] && fail "a dead ffmpeg made the capture hang"
[ $rc -eq 1 ] || fail "a dead ffmpeg gave exit code $rc, not 1"
grep -q 'ffmpeg stopped taking frames' "$TMP/dead.out" || fail "a dead ffmpeg: no message: $(cat "$TMP/dead.out")"

# --- Ctrl+C: the frames so far make a playable file with matching sound -------
STOPPED=$TMP/stopped.mp4
"$RENDER" --video "$STOPPED" --size 160x90 --fps 25 2>"$TMP/stopped.err" &
BG=$!
for _ in $(seq 1 600); do
  grep -q 'frames of' "$TMP/stopped.err" && break
  sleep 0.1
done
sleep 2
kill -INT "$BG"
timeout 120 tail --pid="$BG" -f /dev/null
wait "$BG"
rc=$?
BG=""
[ $rc -eq 130 ] || fail "after Ctrl+C the exit code is $rc, not 130"
frames=$(probe "$STOPPED" v nb_read_frames)
if [ -z "$frames" ]; then
  fail "after Ctrl+C there is no playable file: $(cat "$TMP/stopped.err")"
else
  [ "$frames" -gt 0 ] && [ "$frames" -lt 5336 ] || fail "after Ctrl+C the file has $frames frames"
  video_len=$(probe "$STOPPED" v duration)
  audio_len=$(probe "$STOPPED" a duration)
  near "$video_len" "$frames / 25" 0.04 || fail "after Ctrl+C: $frames frames last $video_len s"
  near "${audio_len:-0}" "$video_len" 0.04 || fail "after Ctrl+C: audio ${audio_len:-none} s, video $video_len s"
fi

[ $failures -eq 0 ] && echo "capture: all checks passed"
[ $failures -eq 0 ]
