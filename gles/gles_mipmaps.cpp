// gluBuild2DMipmaps as GLU does it for byte images: sizes rounded to
// powers of two (GLU's rounding, limited by the largest texture), the
// image scaled to them when it is not already, then each level the
// rounded mean of 2 x 2 texels of the one above ((a + b + c + d + 2) / 4;
// a level one texel wide or high halves along the other side alone,
// (a + b) / 2), down to 1 x 1.
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "gles_client.h"
#include "gles_error.h"

enum { GLU_INVALID_ENUM = 100900, GLU_INVALID_VALUE = 100901 };

// GLU's "nearest power": halves until 1 or 3 remains; 3 rounds up.
static int nearestPower(int value)
{
  int i = 1;
  for (;;) {
    if (value == 1) return i;
    if (value == 3) return i * 4;
    value >>= 1;
    i *= 2;
  }
}

static int componentsOf(GLenum format)
{
  switch (format) {
  case GL_RGBA: return 4;
  case GL_RGB: return 3;
  case GL_LUMINANCE_ALPHA: return 2;
  case GL_LUMINANCE:
  case GL_ALPHA: return 1;
  default: return 0;
  }
}

// Area-weighted mean of the source texels each destination texel covers.
static void scale(const unsigned char *in, int inW, int inH, unsigned char *out, int outW, int outH, int n)
{
  double sx = (double)inW / outW, sy = (double)inH / outH;
  for (int y = 0; y < outH; y++) {
    double y0 = y * sy, y1 = y0 + sy;
    for (int x = 0; x < outW; x++) {
      double x0 = x * sx, x1 = x0 + sx;
      double total[4] = {0, 0, 0, 0}, area = 0;
      for (int j = (int)y0; j < inH && j < y1; j++) {
        double h = (j + 1 < y1 ? j + 1 : y1) - (j > y0 ? j : y0);
        for (int i = (int)x0; i < inW && i < x1; i++) {
          double w = ((i + 1 < x1 ? i + 1 : x1) - (i > x0 ? i : x0)) * h;
          const unsigned char *p = in + ((size_t)j * (size_t)inW + (size_t)i) * (size_t)n;
          for (int c = 0; c < n; c++) total[c] += p[c] * w;
          area += w;
        }
      }
      unsigned char *q = out + ((size_t)y * (size_t)outW + (size_t)x) * (size_t)n;
      for (int c = 0; c < n; c++) q[c] = (unsigned char)(area > 0 ? total[c] / area : 0);
    }
  }
}

// The next level down of a w x h image of n components.
static void halve(const unsigned char *in, int w, int h, unsigned char *out, int n)
{
  size_t row = (size_t)w * (size_t)n;
  if (w == 1 || h == 1) {
    int count = (w > h ? w : h) / 2;
    for (int i = 0; i < count; i++)
      for (int c = 0; c < n; c++)
        out[(size_t)i * (size_t)n + (size_t)c] =
            (unsigned char)((in[(size_t)(2 * i) * (size_t)n + (size_t)c] + in[(size_t)(2 * i + 1) * (size_t)n + (size_t)c]) / 2);
    return;
  }
  for (int y = 0; y < h / 2; y++)
    for (int x = 0; x < w / 2; x++)
      for (int c = 0; c < n; c++) {
        const unsigned char *p = in + (size_t)(2 * y) * row + (size_t)(2 * x) * (size_t)n + (size_t)c;
        out[((size_t)y * (size_t)(w / 2) + (size_t)x) * (size_t)n + (size_t)c] =
            (unsigned char)((p[0] + p[n] + p[row] + p[row + (size_t)n] + 2) / 4);
      }
}

GLint glesBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void *data)
{
  int n = componentsOf(format);
  if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !n) return GLU_INVALID_ENUM;
  if (width < 1 || height < 1 || !data) return GLU_INVALID_VALUE;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  int w = nearestPower(width), h = nearestPower(height);
  while (w > maxSize && w > 1) w /= 2;
  while (h > maxSize && h > 1) h /= 2;

  // The caller's rows (padded to the unpack alignment) made tight.
  size_t align = (size_t)glesClient.unpackAlignment;
  size_t inRow = ((size_t)width * (size_t)n + align - 1) / align * align;
  std::vector<unsigned char> source((size_t)width * (size_t)height * (size_t)n);
  for (int y = 0; y < height; y++)
    memcpy(&source[(size_t)y * (size_t)width * (size_t)n], (const unsigned char *)data + (size_t)y * inRow,
           (size_t)width * (size_t)n);
  std::vector<unsigned char> level;
  if (w != width || h != height) {
    level.resize((size_t)w * (size_t)h * (size_t)n);
    scale(source.data(), width, height, level.data(), w, h, n);
  } else {
    level.swap(source);
  }
  // Tight rows for every upload; the caller's alignment comes back after.
  GLint saved = glesClient.unpackAlignment;
  glesClient.unpackAlignment = 1;
  std::vector<unsigned char> next;
  for (int lod = 0;; lod++) {
    glesTexImage2D(target, lod, internalFormat, w, h, 0, format, type, level.data());
    if (w == 1 && h == 1) break;
    int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    next.resize((size_t)nw * (size_t)nh * (size_t)n);
    halve(level.data(), w, h, next.data(), n);
    level.swap(next);
    w = nw;
    h = nh;
  }
  glesClient.unpackAlignment = saved;
  return 0;
}
