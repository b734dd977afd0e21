#!/usr/bin/env bash
# Measures data/soundtrack.mp3 (or the file given) with ffmpeg's EBU R128
# meter: integrated loudness, loudness range and true peak. Not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:-data/soundtrack.mp3}
ffprobe -v error -show_entries stream=sample_rate,channels:format=duration -of default=nw=1 "$file"
ffmpeg -hide_banner -nostats -i "$file" -af ebur128=peak=true -f null - 2>&1 |
  sed -n '/Summary:/,$p' | grep -E 'I:|LRA:|Peak:'
