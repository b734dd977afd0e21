#!/usr/bin/env bash
# Regenerates data/soundtrack.mp3 from the score in tools/synth/: builds the
# synthesizer, renders 44.1 kHz stereo, encodes with lame, then checks that the
# decoded file keeps the first kick on its sample. Usage: tools/make-soundtrack.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quenzal-synth -j2 >/dev/null
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
"$build/quenzal-synth" render "$wav"
# CBR keeps seeking by byte position exact; the LAME header carries the
# encoder delay and padding that gapless decoders remove.
lame --quiet --cbr -b 256 -q 2 --lowpass 18000 "$wav" data/soundtrack.mp3
"$build/quenzal-synth" check data/soundtrack.mp3
