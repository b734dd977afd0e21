// The block floor's numbers: scroll, envelopes, cell colours, draw order and
// view test, rolling cubes and the block pictures' tiles and blocks.
#include <math.h>
#include <stdlib.h>
#include <algorithm>  // std::stable_sort
#include "drux_math.h"
#include "drux_types.h"
#include "floor.h"
#include "scenes.h"

// Tiles shown on the rolling cubes' faces, per half-unit phase and slot.
const int pictureTileTable[8][8] = {
  {-1, -1, 3, 4, 12, 14, -1, -1},
  {-1, 8, 13, 19, 17, 14, -1, -1},
  {-1, 12, 20, 18, 8, 2, -1, -1},
  {6, 17, 0, 15, 7, 8, 2, 18},
  {-1, 0, 18, 2, 8, 8, -1, -1},
  {14, 7, 15, -1, 3, 4, 12, 14},
  {-1, -1, 22, 8, 11, 3, -1, -1},
  {-1, -1, 3, 4, 12, 14, -1, -1},
};

static float sfrac(float v) { return v - truncf(v); }

FloorMotion floorMotion(float x, float tt)
{
  FloorMotion m = {0.0f, 0, 0.0f};
  if (tt < 18.5f) {
    m.g = 32 * x;
  } else if (tt < 21.75f) {
    m.g = (float)(16 * (x - 18.5) + 592);
    m.f = 1;
  } else {
    m.g = (float)(64 * (x - 21.75) + 644);
    if (tt < 22.25f) {
      m.f = 2;
      m.h = (float)(64 * (tt - 21.75));
    }
  }
  return m;
}

FloorView floorView(float x)
{
  double s = sin((x - 9) * PI * 0.125);
  FloorView v;
  v.alpha = druxEaseCos((float)(16 * s - 7.75));
  v.beta = druxEaseCos((float)(16 * s - 8));
  v.gamma = druxEaseCos((float)(16 * s - 8.25));
  return v;
}

float floorTilt(float tt)
{
  if (tt < 18.25f || tt >= 22) return 0.0f;
  return 10 * druxEaseCos(2 * (tt - 18.25f)) * (1 - druxEaseCos(4 * (tt - 21.5f)));
}

int floorLiftRow(int mode, int u, FloorLift *lift)
{
  // Each row nearer the viewer shows the music two rows earlier, weaker.
  static const FloorLift rows[5] = {
    {0.125f, 16, 1.0625f}, {0.09375f, 8, 1.125f}, {0.0625f, 4, 1.25f}, {0.03125f, 2, 1.5f}, {0.0f, 1, 2.0f},
  };
  if (mode != 1 || u > -1 || u < -5) return 0;
  *lift = rows[-u - 1];
  return 1;
}

void floorColumnBand(int j, int *first, int *end)
{
  *first = 32 * (j + 8);
  *end = *first + 32;
}

FloorCell floorCell(float g, float x, FloorView view, int i, int j, float G)
{
  int u = i + (int)truncf(g);
  float w1 = 1 - (sfrac(g) + (float)(abs(u + 1) % 8)) / 8;
  int k = abs((int)trunc((j + 0.5) * 0.5)) % 4;
  float b = w1 * (1 - 0.25f * k);
  float v = b * b;
  float e = 0.9f * v;
  float lit[3] = {e * (1 - 0.3f * view.alpha), e * (1 - 0.43f * view.beta), e * (1 - 0.7f * view.gamma)};
  // (j + 8) / 16 is an integer division, as the look was tuned with it.
  double p = ((j + 8) / 16 - 4 * x) * PI;
  float s[3] = {(float)(0.5 * sin(2 * p) + 0.375), (float)(0.5 * sin(2 * (p + 2.0922940472908023)) + 0.375),
                (float)(0.5 * sin(2 * (p + 4.187729677235194)) + 0.375)};
  FloorCell cell;
  float *litOut = (i + j) & 1 ? cell.colour : cell.other;
  float *darkOut = (i + j) & 1 ? cell.other : cell.colour;
  for (int c = 0; c < 3; c++) {
    litOut[c] = 0.5f * lit[c] * (2 - G) + 0.175f * G * s[c];
    darkOut[c] = 0.005f * (2 - G) + 0.175f * G * s[c];
  }
  cell.v = v;
  return cell;
}

int floorDrawOrder(const float modelview[16], float g, int first, int last, FloorCellOrder *cells)
{
  const float *m = modelview;
  int n = 0;
  for (int i = first; i >= last && n + 16 <= FLOOR_CELLS_MAX; i--)
    for (int j = -8; j <= 7; j++) {
      float x = (float)(2 * j + 1), y = -4.0f, z = 2 * i + 2 * g;
      float ex = m[0] * x + m[4] * y + m[8] * z + m[12];
      float ey = m[1] * x + m[5] * y + m[9] * z + m[13];
      float ez = m[2] * x + m[6] * y + m[10] * z + m[14];
      cells[n++] = {ex * ex + ey * ey + ez * ez, i, j};
    }
  // Ties keep the rows' and columns' own order, so the order is the same on
  // every machine.
  std::stable_sort(cells, cells + n,
                   [](const FloorCellOrder &a, const FloorCellOrder &b) { return a.distance < b.distance; });
  return n;
}

int floorBoxHidden(const float clip[16])
{
  // Per side of the view volume, the corners beyond it: x < -w, x > w, and
  // so on. All eight beyond one side and the box is out of view, wherever
  // w's sign puts them.
  int beyond[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 8; k++) {
    float p[3] = {k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f};
    float c[4];
    for (int r = 0; r < 4; r++) c[r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
    // A little slack, so that rounding apart from GL's never drops a box
    // that just reaches into view.
    float w = c[3] + 1e-5f * fabsf(c[3]);
    for (int a = 0; a < 3; a++) {
      beyond[2 * a] += c[a] < -w;
      beyond[2 * a + 1] += c[a] > w;
    }
  }
  for (int side = 0; side < 6; side++)
    if (beyond[side] == 8) return 1;
  return 0;
}

RollingCube rollingCube(FloorMotion motion, const FloorCell *cell, int i, int j)
{
  RollingCube r;
  float fr = sfrac(motion.g);
  if (motion.f == 1) {
    for (int c = 0; c < 3; c++) r.colour[c] = cell->colour[c] * (1 - fr) + cell->other[c] * fr;
    r.roll = fr;
    r.shift = 0;
  } else {
    float q = j & 1 ? 0.005f : 0.45f * cell->v;
    r.colour[0] = r.colour[1] = r.colour[2] = q;
    r.roll = 0;
    // Undo the row's own offset so all eight cubes move together by h.
    r.shift = 2 * motion.h - (2 * i + 2 * motion.g) + 6;
  }
  return r;
}

int pictureTile(float y, int slot)
{
  if (slot < 0 || slot > 7) return -1;
  int n = (int)truncf(2 * y);
  return pictureTileTable[((n % 8) + 8) % 8][slot];
}

float pictureEnvelope(float y)
{
  float s = sfrac(2 * y);
  return druxEaseCos(8 * s) * druxEaseCos(8 - 8 * s);
}

void pictureRowBand(int tileRow, int rho, int *first, int *end)
{
  *first = 64 * tileRow + 4 * rho;
  *end = (*first + 16) % 512;
}

PictureBlock pictureBlock(float y, int i, int j, float e, float eb, const float shape[3], const float tint[3],
                          const float base[3], float fold)
{
  float w = (float)(0.75 + 0.75 * sin(5 * PI * y + 0.023 * i + 0.01754 * j));
  float m = e * druxClamp01(w + 0.75f * eb);
  float W = druxEaseCos(m * (shape[0] + shape[1] + shape[2]) * 0.3333f * (1 - fold) * 1.05f);
  float W2 = W * W, W3 = W2 * W, W4 = W2 * W2;
  PictureBlock b;
  b.colour[0] = 0.5f * (base[0] * (1 - W) + 0.1f * shape[0] * W2 + 0.35f * shape[0] * W4) +
                0.45f * (base[0] * (1 - W4) + tint[0] * W3);
  b.colour[1] = 0.5f * (base[1] * (1 - W) + 0.1f * shape[1] * W2) + 0.45f * (base[1] * (1 - W4) + tint[1] * W3);
  b.colour[2] = 0.5f * (base[2] * (1 - W) + 0.4f * shape[2] * W2) + 0.45f * (base[2] * (1 - W4) + tint[2] * W3);
  b.pop = W;
  return b;
}
