// Shared bits of the art generators: a seeded random generator, periodic noise and a JPEG
// writer. Everything is deterministic so that the generated files come out byte for byte.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <jpeglib.h>  // libjpeg compressor

namespace art {

// splitmix64: tiny, seedable, the same on every platform.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double range(double a, double b) { return a + (b - a) * uni(); }
};

inline double clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
inline double smoothstep(double a, double b, double x) {
  double t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
inline double mix(double a, double b, double t) { return a + (b - a) * t; }

inline uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x27d4eb2du ^ (uint32_t)x * 0x85ebca6bu ^ (uint32_t)y * 0xc2b2ae35u;
  h ^= h >> 15; h *= 0x2c1b3c6du; h ^= h >> 12; h *= 0x297a2d39u; h ^= h >> 15;
  return h;
}
inline double hashf(int x, int y, uint32_t seed) { return (hash3(x, y, seed) & 0xffffff) / 16777215.0; }
inline int wrapi(int a, int p) { return p > 0 ? ((a % p) + p) % p : a; }

// Gradient noise on a lattice of period (px, py) cells (0 = not periodic); about -1..1.
inline double gnoise(double x, double y, int px, int py, uint32_t seed) {
  int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  double fx = x - x0, fy = y - y0;
  auto grad = [&](int ix, int iy, double dx, double dy) {
    double a = hashf(wrapi(ix, px), wrapi(iy, py), seed) * 6.283185307179586;
    return std::cos(a) * dx + std::sin(a) * dy;
  };
  double ux = fx * fx * fx * (fx * (fx * 6 - 15) + 10), uy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
  double n00 = grad(x0, y0, fx, fy), n10 = grad(x0 + 1, y0, fx - 1, fy);
  double n01 = grad(x0, y0 + 1, fx, fy - 1), n11 = grad(x0 + 1, y0 + 1, fx - 1, fy - 1);
  return 1.4 * mix(mix(n00, n10, ux), mix(n01, n11, ux), uy);
}

// Fractal sum; the period doubles with the frequency so tiling survives every octave.
inline double fbm(double x, double y, int px, int py, int octaves, uint32_t seed, double gain = 0.5) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * gnoise(x, y, px, py, seed + 101u * o);
    norm += amp;
    amp *= gain; x *= 2; y *= 2; px *= 2; py *= 2;
  }
  return sum / norm;
}

// Distance to the nearest and second nearest feature point of a periodic cell grid.
inline void worley(double x, double y, int px, int py, uint32_t seed, double *f1, double *f2) {
  int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  double d1 = 9, d2 = 9;
  for (int j = -1; j <= 1; j++)
    for (int i = -1; i <= 1; i++) {
      int cx = x0 + i, cy = y0 + j;
      double fx = cx + hashf(wrapi(cx, px), wrapi(cy, py), seed);
      double fy = cy + hashf(wrapi(cx, px), wrapi(cy, py), seed ^ 0x5bd1e995u);
      double d = std::hypot(fx - x, fy - y);
      if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) d2 = d;
    }
  *f1 = d1; *f2 = d2;
}

// Float RGB image, values nominally 0..1.
struct Image {
  int w = 0, h = 0;
  std::vector<float> px;
  Image(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 3, 0.f) {}
  float *at(int x, int y) { return &px[((size_t)y * w + x) * 3]; }
  void add(int x, int y, double r, double g, double b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float *p = at(x, y);
    p[0] += (float)r; p[1] += (float)g; p[2] += (float)b;
  }
};

inline unsigned char toByte(double v) {
  v = clamp01(v) * 255.0 + 0.5;
  return (unsigned char)v;
}

// Baseline JPEG, 4:4:4 (no chroma subsampling, so dark stays dark beside colour).
inline bool writeJPEG(const char *path, int w, int h, const unsigned char *rgb, int quality) {
  FILE *f = std::fopen(path, "wb");
  if (!f) { std::fprintf(stderr, "cannot write %s\n", path); return false; }
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  for (int i = 0; i < c.num_components; i++) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  c.optimize_coding = TRUE;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = (JSAMPROW)(rgb + (size_t)c.next_scanline * w * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
  return true;
}

inline bool writeJPEG(const char *path, const Image &im, int quality) {
  std::vector<unsigned char> b(im.px.size());
  for (size_t i = 0; i < b.size(); i++) b[i] = toByte(im.px[i]);
  return writeJPEG(path, im.w, im.h, b.data(), quality);
}

// Binary PPM for previews (converted to PNG outside).
inline bool writePPM(const char *path, int w, int h, const unsigned char *rgb) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::fwrite(rgb, 1, (size_t)w * h * 3, f);
  std::fclose(f);
  return true;
}

}  // namespace art
