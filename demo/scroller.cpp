// The invitation scroller: one long line over the picture, waving.
#include <stdio.h>
#include "drux_font.h"
#include "resources.h"
#include "scenes.h"
#include "scroller.h"
#include "scroller_text.h"

void drawScroller(float x)
{
  static float colours[SCROLLER_CHARS * 4], offsets[SCROLLER_CHARS * 3], scales[SCROLLER_CHARS * 3];
  static char text[SCROLLER_BUFFER];
  float k = scrollerLift(x);
  scrollerWave(x, colours, offsets, scales);
  // The arrays hold SCROLLER_CHARS entries, so never draw more characters;
  // the text goes through "%s" so a stray per-cent sign stays a character.
  snprintf(text, sizeof(text), "%.*s", SCROLLER_CHARS, scrollerText);
  druxDrawText(demoFont, 1 - 4 * x, -0.65f * k, 0, 0, 0.15f, 1.0f, 0, colours, offsets, scales,
               DRUX_ALPHA | TEX_NEAREST, "%s", text);
}
