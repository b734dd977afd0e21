#!/usr/bin/env bash
# Rebuilds the art generators and regenerates every generated art file, byte for byte:
#   data/stars_sparse2.jpg suf.jpg grad.jpg flare.jpg pallo.jpg stone.jpg envi.jpg
#   data/afont.jpg afont_a.jpg           (font: DejaVu Sans Bold, package fonts-dejavu-core)
#   data/quenzal-logo-text2.obj          (same font's outlines)
#   demo/pictures.cpp                    (letter tiles drawn as ASCII art in tools/gen_pictures.cpp)
#   platform/plat_dialog_font_data.h     (the setup dialog's own font: DejaVu Sans, same package)
# Usage: tools/make-art.sh [--preview DIR]   (previews: PNGs of the logo, font and pictures)
set -euo pipefail
cd "$(dirname "$0")/.."
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
UI_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
BUILD=build-art
PREVIEW=""
[ "${1:-}" = "--preview" ] && PREVIEW="${2:?preview directory}"
[ -n "$PREVIEW" ] && mkdir -p "$PREVIEW"
for f in "$FONT" "$UI_FONT"; do
  [ -f "$f" ] || { echo "missing $f (install fonts-dejavu-core)" >&2; exit 1; }
done
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2 --target gen_images gen_font gen_ui_font gen_logo gen_pictures logo_view >/dev/null
T="$BUILD/tools"
"$T/gen_images" data
"$T/gen_font" "$FONT" data ${PREVIEW:+"$PREVIEW/font_line.ppm"}
"$T/gen_logo" "$FONT" data/quenzal-logo-text2.obj
"$T/gen_pictures" demo/pictures.cpp ${PREVIEW:+"$PREVIEW/pictures.ppm"}
"$T/gen_ui_font" "$UI_FONT" platform/plat_dialog_font_data.h ${PREVIEW:+"$PREVIEW/dialog_font.ppm"}
if [ -n "$PREVIEW" ]; then
  for m in demo wire cloud; do "$T/logo_view" data/quenzal-logo-text2.obj data "$PREVIEW/logo_$m.ppm" "$m" >/dev/null; done
  for f in "$PREVIEW"/*.ppm; do convert "$f" "${f%.ppm}.png" && rm -f "$f"; done
  for f in data/*.jpg; do convert "$f" "$PREVIEW/$(basename "${f%.jpg}").png"; done
  echo "previews in $PREVIEW"
fi
