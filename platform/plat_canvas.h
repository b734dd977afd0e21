// A pixel canvas in memory for the program's own setup dialog: filled
// rectangles, boxes with round corners, text in the dialog's font and a
// check mark, anti-aliased, every write kept inside the canvas and its
// clip rectangle. The backend copies the pixels to its window.
#pragma once
#include <stdint.h>

struct PlatCanvas {
  uint32_t *pixels;                  // 0x00RRGGBB, row after row, width pixels each
  int width, height;
  int clipX0, clipY0, clipX1, clipY1;  // drawing stays in [x0, x1) x [y0, y1)
};

void platCanvasInit(PlatCanvas *c, uint32_t *pixels, int width, int height);
// Drawing from now on only inside the rectangle (and the canvas).
void platCanvasClip(PlatCanvas *c, int x, int y, int w, int h);
void platCanvasUnclip(PlatCanvas *c);

void platCanvasFill(PlatCanvas *c, int x, int y, int w, int h, uint32_t rgb);
// A box with corners of the given radius: a one-pixel border in one colour
// round a fill in another (the same colour twice: a plain box).
void platCanvasBox(PlatCanvas *c, int x, int y, int w, int h, int radius, uint32_t fill, uint32_t border);
// A line of text from the pen position (x, the baseline's y).
void platCanvasText(PlatCanvas *c, int x, int baseline, const char *text, uint32_t rgb);
// A check mark filling most of the square (x, y, size).
void platCanvasCheckMark(PlatCanvas *c, int x, int y, int size, uint32_t rgb);
