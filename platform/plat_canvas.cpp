/*
 * Draws shapes and text into a pixel array the caller supplies. Curved or slanted shapes are
 * computed as a distance from each pixel's centre to the outline; coverage turns that distance
 * into an opacity and blend mixes the colour in, while glyphs bring their own coverage.
 * platCanvasInit must run first, since every drawing call depends on the clip rectangle it sets.
 */
#include <math.h>
#include "plat_canvas.h"
#include "plat_dialog_font.h"

void platCanvasInit(PlatCanvas *c, uint32_t *pixels, int width, int height)
{
  c->pixels = pixels;
  c->width = width;
  c->height = height;
  platCanvasUnclip(c);
}

static int maxi(int a, int b) { return a > b ? a : b; }
static int mini(int a, int b) { return a < b ? a : b; }

// Replaces the previous clip rather than intersecting with it. A rectangle wholly outside the
// canvas leaves an end at or before its start, so nothing is drawn.
void platCanvasClip(PlatCanvas *c, int x, int y, int w, int h)
{
  c->clipX0 = maxi(0, x);
  c->clipY0 = maxi(0, y);
  c->clipX1 = mini(c->width, x + w);
  c->clipY1 = mini(c->height, y + h);
}

void platCanvasUnclip(PlatCanvas *c) { platCanvasClip(c, 0, 0, c->width, c->height); }

static int inside(const PlatCanvas *c, int x, int y)
{
  return x >= c->clipX0 && x < c->clipX1 && y >= c->clipY0 && y < c->clipY1;
}

// Mixes rgb into the pixel by coverage a (0 to 255).
static void blend(PlatCanvas *c, int x, int y, uint32_t rgb, int a)
{
  if (a <= 0 || !inside(c, x, y)) return;
  uint32_t *p = &c->pixels[(long)y * c->width + x];
  if (a >= 255) {
    *p = rgb & 0xFFFFFF;
    return;
  }
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int d = (int)(*p >> shift) & 0xFF, s = (int)(rgb >> shift) & 0xFF;
    // The 127 rounds to nearest: white over black at a = 128 gives (255 * 128 + 127) / 255 = 128.
    out |= (uint32_t)((d * (255 - a) + s * a + 127) / 255) << shift;
  }
  *p = out;
}

void platCanvasFill(PlatCanvas *c, int x, int y, int w, int h, uint32_t rgb)
{
  // Pixels are written here without a call to inside, so these loop bounds alone keep the writes
  // within the array.
  for (int py = maxi(y, c->clipY0); py < mini(y + h, c->clipY1); py++)
    for (int px = maxi(x, c->clipX0); px < mini(x + w, c->clipX1); px++) c->pixels[(long)py * c->width + px] = rgb & 0xFFFFFF;
}

// Signed distance from (px, py) to a box with round corners (negative inside).
static float boxDistance(float px, float py, float x, float y, float w, float h, float r)
{
  // qx and qy are measured from the inner box whose corners are the arc centres. The centre of a
  // 10 by 10 box with r = 2 has both at -3, giving -3 - 2 = -5.
  float qx = fabsf(px - (x + w * 0.5f)) - (w * 0.5f - r);
  float qy = fabsf(py - (y + h * 0.5f)) - (h * 0.5f - r);
  float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  float in = qx > qy ? qx : qy;
  return sqrtf(ox * ox + oy * oy) + (in < 0 ? in : 0) - r;
}

// Spreads an edge over one pixel: distance -0.5 or less is 255, 0 is 128, and 0.5 or more is 0.
static int coverage(float distance)
{
  float a = 0.5f - distance;
  return a <= 0 ? 0 : a >= 1 ? 255 : (int)(a * 255.0f + 0.5f);
}

void platCanvasBox(PlatCanvas *c, int x, int y, int w, int h, int radius, uint32_t fill, uint32_t border)
{
  if (w <= 0 || h <= 0) return;
  // Half the shorter side is the largest radius that fits: a 20 by 10 box asked for 8 gets 5.
  float r = (float)mini(radius, mini(w, h) / 2);
  float ri = r > 1 ? r - 1 : 0;
  for (int py = maxi(y, c->clipY0); py < mini(y + h, c->clipY1); py++)
    for (int px = maxi(x, c->clipX0); px < mini(x + w, c->clipX1); px++) {
      float cx = (float)px + 0.5f, cy = (float)py + 0.5f;
      // The border colour covers the whole shape first; the fill, one pixel smaller on each side,
      // then leaves just the rim showing.
      blend(c, px, py, border, coverage(boxDistance(cx, cy, (float)x, (float)y, (float)w, (float)h, r)));
      blend(c, px, py, fill, coverage(boxDistance(cx, cy, (float)x + 1, (float)y + 1, (float)w - 2, (float)h - 2, ri)));
    }
}

void platCanvasText(PlatCanvas *c, int x, int baseline, const char *text, uint32_t rgb)
{
  // Unsigned bytes keep codes above 127 from turning negative before the glyph lookup.
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    const PlatFontGlyph *g = platFontGlyph(*p);
    const uint8_t *cov = platFontCoverage(g);
    for (int gy = 0; gy < g->height; gy++)
      for (int gx = 0; gx < g->width; gx++)
        blend(c, x + g->left + gx, baseline - g->top + gy, rgb, cov[gy * g->width + gx]);
    x += g->advance;
  }
}

// Distance from a point to the segment a-b.
static float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
  float dx = bx - ax, dy = by - ay;
  // t is the nearest point's place along the segment, 0 at a and 1 at b. The two ends must differ,
  // or this divides by zero.
  float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return sqrtf(ex * ex + ey * ey);
}

void platCanvasCheckMark(PlatCanvas *c, int x, int y, int size, uint32_t rgb)
{
  // Two strokes through three points of the square, about a ninth of it thick.
  const float s = (float)size;
  const float ax = 0.22f * s, ay = 0.52f * s, bx = 0.42f * s, by = 0.72f * s, ex = 0.78f * s, ey = 0.30f * s;
  const float half = s / 18.0f + 0.4f;
  for (int py = 0; py < size; py++)
    for (int px = 0; px < size; px++) {
      float cx = (float)px + 0.5f, cy = (float)py + 0.5f;
      float d1 = segmentDistance(cx, cy, ax, ay, bx, by), d2 = segmentDistance(cx, cy, bx, by, ex, ey);
      // Taking the nearer stroke blends each pixel once, so the joint is not darkened twice.
      blend(c, x + px, y + py, rgb, coverage((d1 < d2 ? d1 : d2) - half));
    }
}
