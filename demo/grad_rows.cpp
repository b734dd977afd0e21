// The glow gradients' per-row sums and the texture that carries them.
#include <math.h>
#include <vector>
#include "drux_gl.h"
#include "grad_rows.h"

static struct {
  GLuint texture;
  int rows;                  // height of the texture
  GLuint source;             // the gradient texture the column was read from
  std::vector<float> column; // its first column, one value per texel row, rgb
  std::vector<float> sums;
  std::vector<unsigned char> texels;
} gradRows;

// GL_LINEAR, GL_REPEAT at coordinate t of a column of n rgb texels.
static void sample(const float *column, int n, double t, float *rgb)
{
  double u = t * n - 0.5;
  double i0 = floor(u);
  double f = u - i0;
  int a = (int)(i0 - n * floor(i0 / n));
  int b = (a + 1) % n;
  for (int c = 0; c < 3; c++) rgb[c] = (float)((1.0 - f) * column[3 * a + c] + f * column[3 * b + c]);
}

static void addLayer(const float *column, int n, double t, const float *colour, float *sum)
{
  float g[3];
  sample(column, n, t, g);
  for (int c = 0; c < 3; c++) sum[c] += g[c] * colour[c];
}

void gradRowSums(const CompositeOverlays *o, const float *column, int texels, int rows, float *rgb)
{
  for (int r = 0; r < rows; r++) {
    double y = 2.0 * (r + 0.5) / rows - 1.0;   // picture coordinate, -1..1
    float *sum = rgb + 3 * r;
    sum[0] = sum[1] = sum[2] = 0.0f;
    // The full gradients span 1.5 pictures in height, centred; the second
    // is the first turned half a turn.
    double t = y / 3.0 + 0.5;
    addLayer(column, texels, t, o->gradLow, sum);
    addLayer(column, texels, 1.0 - t, o->gradHigh, sum);
    // The halves start at the middle and each covers its own half.
    if (o->gradHalves) {
      if (y >= 0.0)
        addLayer(column, texels, y, o->gradMidUp, sum);
      else
        addLayer(column, texels, -y, o->gradMidDown, sum);
    }
    for (int c = 0; c < 3; c++) sum[c] = sum[c] < 0.0f ? 0.0f : sum[c] > 1.0f ? 1.0f : sum[c];
  }
}

// The gradient's first column, read back once per texture.
static void readColumn(const Texture *grad)
{
  if (gradRows.source == grad->name && !gradRows.column.empty()) return;
  int w = grad->width > 0 ? grad->width : 1, h = grad->height > 0 ? grad->height : 1;
  std::vector<unsigned char> image((size_t)w * h * 4);
  glBindTexture(GL_TEXTURE_2D, grad->name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
  gradRows.column.assign((size_t)h * 3, 0.0f);
  for (int y = 0; y < h; y++)
    for (int c = 0; c < 3; c++) gradRows.column[(size_t)y * 3 + c] = image[(size_t)y * w * 4 + c] / 255.0f;
  gradRows.source = grad->name;
}

GLuint gradRowTexture(const CompositeOverlays *o, int rows)
{
  if (rows < 1) rows = 1;
  readColumn(o->grad);
  gradRows.sums.resize((size_t)rows * 3);
  gradRowSums(o, gradRows.column.data(), (int)gradRows.column.size() / 3, rows, gradRows.sums.data());
  gradRows.texels.resize((size_t)rows * 4);
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < 3; c++) gradRows.texels[(size_t)r * 4 + c] = (unsigned char)lrintf(gradRows.sums[(size_t)r * 3 + c] * 255.0f);
    gradRows.texels[(size_t)r * 4 + 3] = 255;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!gradRows.texture) glGenTextures(1, &gradRows.texture);
  glBindTexture(GL_TEXTURE_2D, gradRows.texture);
  if (gradRows.rows != rows) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, gradRows.texels.data());
    gradRows.rows = rows;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, rows, GL_RGBA, GL_UNSIGNED_BYTE, gradRows.texels.data());
  }
  return gradRows.texture;
}
