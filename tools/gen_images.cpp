// Paints the demo's procedural images: star sky, sun surface, glow gradient, lens flare,
// particle sprite, logo stone and logo environment. Usage: gen_images <data dir>
#include <cmath>
#include <cstdio>
#include <string>
#include "art_common.h"

using namespace art;

static const double TAU = 6.283185307179586;

// Star colour by a rough temperature: 0 = red-orange, 1 = blue-white.
static void starTint(double t, double *r, double *g, double *b) {
  if (t < 0.5) {
    double k = t / 0.5;
    *r = 1.0; *g = mix(0.62, 0.95, k); *b = mix(0.38, 0.88, k);
  } else {
    double k = (t - 0.5) / 0.5;
    *r = mix(1.0, 0.72, k); *g = mix(0.95, 0.84, k); *b = 1.0;
  }
}

// Sky sphere: u once around, v from the top pole to the bottom one.
static void makeStars(const std::string &dir) {
  const int W = 2048, H = 1024;
  Image im(W, H);
  // Faint nebula band along a tilted great circle, with dark dust lanes.
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) {
      double u = (x + 0.5) / W, v = (y + 0.5) / H;
      double centre = 0.5 + 0.16 * std::sin(TAU * u + 0.9);
      double d = (v - centre) / (0.085 + 0.03 * std::sin(TAU * 2 * u + 2.0));
      double band = std::exp(-d * d);
      double n = fbm(u * 8, v * 4, 8, 4, 6, 11u);
      double dust = smoothstep(-0.1, 0.35, fbm(u * 16, v * 8, 16, 8, 5, 23u));
      double glow = band * clamp01(0.55 + 0.9 * n) * (1.0 - 0.75 * dust);
      glow = glow * glow;
      double hue = 0.5 + 0.5 * fbm(u * 4, v * 2, 4, 2, 3, 31u);
      double r = mix(0.22, 0.95, hue), g = mix(0.45, 0.28, hue), b = mix(1.0, 0.78, hue);
      double a = 0.20 * glow;
      // A second, much fainter wash keeps the band from looking painted on.
      double wash = 0.012 * std::exp(-d * d * 0.25) * (0.6 + 0.4 * fbm(u * 3, v * 3, 3, 3, 3, 41u));
      im.add(x, y, r * a + 0.6 * wash, g * a + 0.7 * wash, b * a + wash);
    }
  }
  Rng rng(20260419);
  const int COUNT = 3000;
  for (int i = 0; i < COUNT; i++) {
    double u = rng.uni();
    double lat = std::asin(2 * rng.uni() - 1);  // uniform over the sphere
    double v = 0.5 - lat / M_PI;
    // Near the band, stars crowd a little.
    double centre = 0.5 + 0.16 * std::sin(TAU * u + 0.9);
    if (i < COUNT - 40 && std::fabs(v - centre) > 0.12 && rng.uni() < 0.35) continue;
    double stretch = 1.0 / std::max(0.12, std::cos(lat));  // round on the sphere, not on the map
    // many faint, few bright; the last few are the bright ones with halos
    double m = i >= COUNT - 40 ? rng.range(0.7, 1.0) : std::pow(rng.uni(), 4.5);
    double bright = 0.10 + 0.95 * m;
    double rr, gg, bb;
    starTint(clamp01(rng.range(0.25, 1.0) + rng.range(-0.25, 0.0)), &rr, &gg, &bb);
    double sigma = 0.42 + 0.35 * m;
    double halo = m > 0.35 ? (m - 0.35) * 0.55 : 0.0;
    double cx = u * W, cy = v * H;
    int rad = (int)std::ceil((halo > 0 ? 14.0 : 3.0) * stretch) + 1, radY = halo > 0 ? 14 : 3;
    for (int dy = -radY; dy <= radY; dy++)
      for (int dx = -rad; dx <= rad; dx++) {
        int px = (int)std::floor(cx) + dx, py = (int)std::floor(cy) + dy;
        if (py < 0 || py >= H) continue;
        double ex = (px + 0.5 - cx) / stretch, ey = py + 0.5 - cy;
        double r2 = ex * ex + ey * ey;
        double core = bright * std::exp(-r2 / (2 * sigma * sigma));
        double h = halo * (0.45 * std::exp(-std::sqrt(r2) / 1.7) + 0.12 * std::exp(-r2 / 30.0));
        double sp = 0;
        if (m > 0.6) {  // faint four-point spikes on the brightest
          double ax = std::fabs(ex), ay = std::fabs(ey);
          sp = 0.10 * m * (std::exp(-ay * ay / 0.18) * std::exp(-ax / 3.0) + std::exp(-ax * ax / 0.18) * std::exp(-ay / 3.0));
        }
        double a = core + h + sp;
        double white = clamp01(core * 0.8);  // cores burn white, halos keep the tint
        im.add(wrapi(px, W), py, a * mix(rr, 1.0, white), a * mix(gg, 1.0, white), a * mix(bb, 1.0, white));
      }
  }
  writeJPEG((dir + "/stars_sparse2.jpg").c_str(), im, 94);
}

// Sun surface: granulation cells, hot lanes, and a smooth white-hot centre for the flash.
static void makeSuf(const std::string &dir) {
  const int N = 512;
  Image im(N, N);
  for (int y = 0; y < N; y++)
    for (int x = 0; x < N; x++) {
      double u = (x + 0.5) / N, v = (y + 0.5) / N;
      double wx = u * 8 + 0.45 * fbm(u * 4, v * 4, 4, 4, 4, 5u);
      double wy = v * 8 + 0.45 * fbm(u * 4 + 7.3, v * 4, 4, 4, 4, 6u);
      double f1, f2;
      worley(wx, wy, 8, 8, 77u, &f1, &f2);
      double cell = smoothstep(0.0, 0.5, f2 - f1) * (1.0 - 0.5 * f1);  // bright tops, dark lanes
      double detail = fbm(u * 24, v * 24, 24, 24, 4, 99u);
      double swirl = fbm(u * 5, v * 5, 5, 5, 5, 13u);
      double heat = 0.30 + 0.42 * cell + 0.07 * detail + 0.22 * swirl;
      // Centre glow: the middle quarter is seen enlarged four times as the flash.
      double cx = u - 0.5, cy = v - 0.5;
      double r2 = cx * cx + cy * cy;
      double w = std::exp(-r2 / (2 * 0.15 * 0.15));
      double glow = 0.62 + 0.40 * std::exp(-r2 / (2 * 0.085 * 0.085));
      heat = clamp01(mix(heat, glow, w));
      // Palette: deep red -> orange -> yellow -> white.
      double R = clamp01(heat * 1.65);
      double G = clamp01(std::pow(heat, 1.8) * 1.2);
      double B = clamp01(std::pow(heat, 4.0) * 1.15);
      float *p = im.at(x, y);
      p[0] = (float)R; p[1] = (float)G; p[2] = (float)B;
    }
  writeJPEG((dir + "/suf.jpg").c_str(), im, 94);
}

// Glow gradient: full brightness on the top row, smoothly to black at the bottom.
// It falls fast: the glow quads stack two mirrored copies over the whole
// picture, and a slow fade floods the middle with colour.
static void makeGrad(const std::string &dir) {
  const int N = 256;
  Image im(N, N);
  for (int y = 0; y < N; y++) {
    double t = y / (double)(N - 1);
    double val = 0.8 * std::pow(1.0 - t, 5.0) + 0.2 * std::pow(1.0 - t, 2.5);
    for (int x = 0; x < N; x++) {
      float *p = im.at(x, y);
      p[0] = p[1] = p[2] = (float)val;
    }
  }
  writeJPEG((dir + "/grad.jpg").c_str(), im, 97);
}

// Lens flare. Shown 1.9 times wider per pixel than high, so shapes are drawn in screen units.
static void makeFlare(const std::string &dir) {
  const int W = 1024, H = 512;
  const double ASPECT = 1.896;  // screen width of a pixel over its height on the flare quad
  Image im(W, H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double dx = (x + 0.5 - W / 2) * ASPECT, dy = y + 0.5 - H / 2;
      double r = std::sqrt(dx * dx + dy * dy);
      double core = std::exp(-r / 9.0) + 0.6 * std::exp(-r * r / (2 * 26.0 * 26.0));
      double halo = 0.26 * std::exp(-r * r / (2 * 95.0 * 95.0));
      double ring = 0.07 * std::exp(-(r - 175) * (r - 175) / (2 * 10.0 * 10.0));
      double ax = std::fabs(dx), ay = std::fabs(dy);
      double streak = (0.85 * std::exp(-ay / 2.2) + 0.25 * std::exp(-ay / 9.0)) * std::exp(-ax / 480.0);
      double streak2 = 0.12 * std::exp(-ax / 2.0) * std::exp(-ay / 60.0);  // short vertical cross
      double fade = (1 - smoothstep(0.80, 1.0, ax / (W / 2 * ASPECT))) * (1 - smoothstep(0.80, 1.0, ay / (H / 2)));
      double a = (core + halo + streak + streak2) * fade;
      double rr = a + ring * 1.0 + halo * 0.25, gg = a * 0.97 + ring * 0.7, bb = a * 1.0 + ring * 0.45;
      // streak tinted cool, halo warm
      rr -= 0.10 * streak * fade; gg -= 0.02 * streak * fade;
      float *p = im.at(x, y);
      p[0] = (float)(rr * fade); p[1] = (float)(gg * fade); p[2] = (float)(bb * fade);
    }
  writeJPEG((dir + "/flare.jpg").c_str(), im, 95);
}

// Particle sprite: soft round blob, alpha is its red channel.
static void makePallo(const std::string &dir) {
  const int N = 64;
  Image im(N, N);
  for (int y = 0; y < N; y++)
    for (int x = 0; x < N; x++) {
      double dx = x + 0.5 - N / 2.0, dy = y + 0.5 - N / 2.0;
      double r = std::sqrt(dx * dx + dy * dy) / 29.0;
      double k = r >= 1 ? 0.0 : (1 - r * r) * (1 - r * r);
      k = 0.75 * k + 0.25 * k * k * k * k;  // a brighter core
      float *p = im.at(x, y);
      p[0] = p[1] = p[2] = (float)k;
    }
  writeJPEG((dir + "/pallo.jpg").c_str(), im, 97);
}

// Tileable polished stone: cloudy marble with veins and a fine speckle.
static void makeStone(const std::string &dir) {
  const int N = 512;
  Image im(N, N);
  for (int y = 0; y < N; y++)
    for (int x = 0; x < N; x++) {
      double u = (x + 0.5) / N, v = (y + 0.5) / N;
      double base = fbm(u * 4, v * 4, 4, 4, 7, 301u, 0.55);
      double wu = u * 3 + 0.6 * fbm(u * 3, v * 3, 3, 3, 5, 302u);
      double wv = v * 3 + 0.6 * fbm(u * 3 + 4.1, v * 3, 3, 3, 5, 303u);
      double vein = 1.0 - std::fabs(fbm(wu, wv, 3, 3, 6, 304u));
      vein = std::pow(vein, 30.0);
      double vein2 = std::pow(1.0 - std::fabs(fbm(u * 6, v * 6, 6, 6, 5, 305u)), 70.0);
      double speck = hashf(x, y, 306u);
      speck = speck > 0.985 ? 0.5 : (speck < 0.02 ? -0.35 : 0.0);
      double l = 0.44 + 0.24 * base;
      double r = l * 0.95, g = l * 0.90, b = l * 0.98;
      double warm = 0.5 + 0.5 * fbm(u * 2, v * 2, 2, 2, 3, 307u);
      r += 0.08 * (warm - 0.5); b -= 0.06 * (warm - 0.5);
      r = mix(r, 0.95, 0.6 * vein); g = mix(g, 0.90, 0.6 * vein); b = mix(b, 0.82, 0.6 * vein);
      r = mix(r, 0.20, 0.35 * vein2); g = mix(g, 0.17, 0.35 * vein2); b = mix(b, 0.22, 0.35 * vein2);
      r += 0.12 * speck; g += 0.12 * speck; b += 0.12 * speck;
      float *p = im.at(x, y);
      p[0] = (float)r; p[1] = (float)g; p[2] = (float)b;
    }
  writeJPEG((dir + "/stone.jpg").c_str(), im, 92);
}

// Environment for reflections: deep sky above a warm horizon, darker ground, a few lights.
static void makeEnvi(const std::string &dir) {
  const int N = 512;
  Image im(N, N);
  for (int y = 0; y < N; y++)
    for (int x = 0; x < N; x++) {
      double u = (x + 0.5) / N, v = (y + 0.5) / N;
      double h = 0.5 - v;  // > 0 above the horizon
      double r, g, b, sr = 0, sg = 0, sb = 0;
      for (int side = 0; side < 2; side++) {
      double hh = side == 0 ? std::max(h, 0.0) : std::min(h, 0.0);
      if (side == 0) {
        double h = hh;
        double k = std::pow(clamp01(h / 0.5), 0.55);
        r = mix(1.00, 0.06, k); g = mix(0.55, 0.12, k); b = mix(0.30, 0.42, k);
        double band = std::exp(-h * h / (2 * 0.035 * 0.035));
        r += 0.35 * band; g += 0.25 * band; b += 0.12 * band;
        // clouds near the horizon catch the warm light
        double c = smoothstep(0.1, 0.6, fbm(u * 6, v * 14, 6, 14, 5, 401u)) * std::exp(-h / 0.18);
        r = mix(r, 1.0, 0.4 * c); g = mix(g, 0.65, 0.4 * c); b = mix(b, 0.5, 0.4 * c);
      } else {
        double h = hh;
        double k = std::pow(clamp01(-h / 0.5), 0.5);
        r = mix(0.55, 0.05, k); g = mix(0.28, 0.04, k); b = mix(0.18, 0.09, k);
        double rip = 0.04 * fbm(u * 20, v * 6, 20, 6, 3, 402u);
        r += rip; g += rip; b += rip;
      }
      double wgt = side == 0 ? smoothstep(-0.02, 0.02, h) : 1.0 - smoothstep(-0.02, 0.02, h);
      sr += wgt * r; sg += wgt * g; sb += wgt * b;
      }
      r = sr; g = sg; b = sb;
      // bright spots: a low sun and a few lamps
      struct Spot { double u, v, rad, s, r, g, b; };
      static const Spot spots[] = {
          {0.30, 0.47, 0.030, 1.6, 1.0, 0.92, 0.75}, {0.72, 0.22, 0.018, 1.2, 0.85, 0.92, 1.0},
          {0.86, 0.40, 0.012, 1.0, 1.0, 0.8, 0.6},   {0.12, 0.30, 0.010, 0.9, 0.9, 0.95, 1.0},
          {0.55, 0.12, 0.008, 0.8, 1.0, 1.0, 1.0}};
      for (const Spot &s : spots) {
        double du = u - s.u, dv = v - s.v;
        du -= std::round(du);
        double d2 = (du * du + dv * dv) / (s.rad * s.rad);
        double a = s.s * (std::exp(-d2) + 0.15 * std::exp(-d2 / 12.0));
        r += a * s.r; g += a * s.g; b += a * s.b;
      }
      float *p = im.at(x, y);
      p[0] = (float)r; p[1] = (float)g; p[2] = (float)b;
    }
  writeJPEG((dir + "/envi.jpg").c_str(), im, 93);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data dir>\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  makeStars(dir);
  makeSuf(dir);
  makeGrad(dir);
  makeFlare(dir);
  makePallo(dir);
  makeStone(dir);
  makeEnvi(dir);
  return 0;
}
