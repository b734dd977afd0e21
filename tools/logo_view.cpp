// Offline preview of the logo mesh: a small z-buffer rasteriser that shows the OBJ as the
// demo frames it (scaled by 100, camera at distance 100 with a 40 degree view, shifted by
// -3 in x, raised and tilted as after the intro), lit and textured with the stone and the
// environment images. Mode "wire" shows the front straight on with triangle edges.
// Usage: logo_view <obj> <data dir> <out.ppm> [demo|wire|cloud]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "art_common.h"

namespace {
// Reads the mesh into position, texture and normal lists plus one flat index list holding nine
// numbers per triangle, checks those indices, then projects everything into a 1600 by 900 picture.
// The mode string selects the camera and one of two paths: the cloud path scatters dots, writes
// the picture and returns early, while the others fill triangles through a depth buffer and shade
// each pixel that survives. Both paths share the same eye transform and projection. Both textures
// must load in each mode, even for the cloud, which never samples them.
struct V3 { double x, y, z; };
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector comes back unchanged, which avoids a division by zero.
V3 nrm(V3 a) { double l = std::sqrt(dot(a, a)); return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : a; }

struct Tex { int w = 0, h = 0; std::vector<unsigned char> px; };
// Returns false if the file can't be opened or doesn't decode to three components. Fatal decode
// errors take another route: libjpeg's standard error handler ends the process.
bool readJPEG(const std::string &path, Tex *t) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  // Must sit between reading the header, which sets the default output format, and starting the
  // decompressor, which fixes it.
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  t->w = (int)c.output_width; t->h = (int)c.output_height;
  if (c.output_components != 3) { jpeg_destroy_decompress(&c); std::fclose(f); return false; }
  t->px.resize((size_t)t->w * t->h * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = t->px.data() + (size_t)c.output_scanline * t->w * 3;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return true;
}
// Nearest-texel lookup without filtering. Rounding down with floor instead of a plain cast sends
// -0.5 to texel -1, not 0, so texels keep equal width across zero.
V3 sample(const Tex &t, double u, double v) {
  int x = art::wrapi((int)std::floor(u * t.w), t.w), y = art::wrapi((int)std::floor(v * t.h), t.h);
  const unsigned char *p = &t.px[((size_t)y * t.w + x) * 3];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}
}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) { std::fprintf(stderr, "usage: %s <obj> <data dir> <out.ppm> [demo|wire|cloud]\n", argv[0]); return 2; }
  std::string mode = argc > 4 ? argv[4] : "demo";
  std::vector<V3> P, N;
  std::vector<std::pair<double, double>> T;
  std::vector<int> F;  // p, t, n per corner
  FILE *f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  char line[1000];
  while (std::fgets(line, sizeof line, f)) {
    double a = 0, b = 0, c = 0;
    if (!std::strncmp(line, "v ", 2) && std::sscanf(line, "v %lf %lf %lf", &a, &b, &c) == 3) P.push_back({a, b, c});
    else if (!std::strncmp(line, "vt", 2) && std::sscanf(line, "vt %lf %lf", &a, &b) == 2) T.push_back({a, b});
    else if (!std::strncmp(line, "vn", 2) && std::sscanf(line, "vn %lf %lf %lf", &a, &b, &c) == 3) N.push_back({a, b, c});
    else if (!std::strncmp(line, "f ", 2)) {
      int q[9];
      // Only corners with all three indices are accepted; other face forms are skipped. OBJ counts
      // from 1, so index 1 becomes 0 here.
      if (std::sscanf(line, "f %d/%d/%d %d/%d/%d %d/%d/%d", &q[0], &q[1], &q[2], &q[3], &q[4], &q[5], &q[6], &q[7], &q[8]) == 9)
        for (int i = 0; i < 9; i++) F.push_back(q[i] - 1);
    }
  }
  std::fclose(f);
  for (size_t i = 0; i < F.size(); i++) {
    // The position within each group of three tells which list an index points into. The drawing
    // loops index P, T and N without further checks, so this test has to come first.
    size_t limit = i % 3 == 0 ? P.size() : (i % 3 == 1 ? T.size() : N.size());
    if (F[i] < 0 || (size_t)F[i] >= limit) { std::fprintf(stderr, "face index out of range\n"); return 1; }
  }
  Tex stone, envi;
  if (!readJPEG(std::string(argv[2]) + "/stone.jpg", &stone) || !readJPEG(std::string(argv[2]) + "/envi.jpg", &envi)) {
    std::fprintf(stderr, "cannot read stone.jpg and envi.jpg in %s\n", argv[2]);
    return 1;
  }
  const int W = 1600, H = 900;
  std::vector<double> zbuf((size_t)W * H, 1e30);
  std::vector<unsigned char> img((size_t)W * H * 3, 0);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) { size_t p = ((size_t)y * W + x) * 3; img[p] = 10; img[p + 1] = 8; img[p + 2] = 22; }
  // Model to eye space.
  double tilt = mode == "demo" ? -36 * M_PI / 180 : 0, ty = mode == "demo" ? 23 : 0, zoom = mode == "wire" ? 4.0 : 1.0;
  // Scales, tilts about the x axis, shifts, then moves the model 100 units in front of an eye at
  // the origin looking down -z. The model origin lands at (-3, 23, -100) in demo mode and at (20,
  // 3, -100) in wire mode.
  auto toEye = [&](V3 p) {
    V3 s{p.x * 100, p.y * 100, p.z * 100};
    V3 r{s.x, s.y * std::cos(tilt) - s.z * std::sin(tilt), s.y * std::sin(tilt) + s.z * std::cos(tilt)};
    V3 w{r.x - 3, r.y + ty, r.z};
    if (mode == "wire") w = {w.x + 3 + 20, w.y + 3, w.z};  // a close look at the 'q' and 'u'
    return V3{w.x, w.y, w.z - 100};
  };
  // Normals take only the rotation: the shift doesn't affect directions, and the uniform scale
  // doesn't turn them.
  auto rotN = [&](V3 n) { return V3{n.x, n.y * std::cos(tilt) - n.z * std::sin(tilt), n.y * std::sin(tilt) + n.z * std::cos(tilt)}; };
  // Half of the 40 degree view gives fy of about 2.75 at zoom 1; fx is smaller by 9/16 to match
  // the picture's shape.
  double fy = 1 / std::tan(20 * M_PI / 180) * zoom, fx = fy * 9.0 / 16.0;
  // Expects points in front of the eye, with negative z. At zoom 1, (10, 0, -100) lands near x =
  // 924, y = 450.
  auto proj = [&](V3 e, double *sx, double *sy) {
    *sx = (e.x / -e.z * fx * 0.5 + 0.5) * W;
    *sy = (0.5 - e.y / -e.z * fy * 0.5) * H;
  };
  V3 L = nrm({-0.5, 0.7, 0.8});
  if (mode == "cloud") {
    // Particles as the field scatters them, additive dots.
    art::Rng rng(7);
    std::vector<float> acc((size_t)W * H, 0.f);
    long count = 0;
    for (size_t i = 0; i < F.size(); i += 9) {
      V3 A = P[F[i]], B = P[F[i + 3]], C = P[F[i + 6]];
      float per = (float)(std::sqrt(dot(sub(A, B), sub(A, B))) + std::sqrt(dot(sub(B, C), sub(B, C))) + std::sqrt(dot(sub(C, A), sub(C, A))));
      // The count grows with the squared perimeter, and the added 1 gives even a degenerate
      // triangle one particle. A perimeter of 0.1 gives 41.96, cut to 41.
      int n = (int)std::trunc(per * per * 4096.0 + 1);
      for (int k = 0; k < n; k++) {
        double u = rng.uni(), v = rng.uni();
        // Folds the far half of the parallelogram back onto the triangle, keeping the spread even:
        // (0.7, 0.6) becomes (0.3, 0.4).
        if (u + v > 1) { u = 1 - u; v = 1 - v; }
        V3 p{A.x + u * (B.x - A.x) + v * (C.x - A.x), A.y + u * (B.y - A.y) + v * (C.y - A.y), A.z + u * (B.z - A.z) + v * (C.z - A.z)};
        double sx, sy;
        proj(toEye(p), &sx, &sy);
        int ix = (int)sx, iy = (int)sy;
        if (ix >= 0 && iy >= 0 && ix < W && iy < H) acc[(size_t)iy * W + ix] += 0.35f;
        // Counts particles outside the picture too.
        count++;
      }
    }
    for (size_t i = 0; i < acc.size(); i++) {
      unsigned char v = art::toByte(acc[i]);
      img[i * 3] = v; img[i * 3 + 1] = art::toByte(acc[i] * 0.85); img[i * 3 + 2] = art::toByte(acc[i] * 0.6);
    }
    std::printf("%ld particles\n", count);
    art::writePPM(argv[3], W, H, img.data());
    return 0;
  }
  for (size_t i = 0; i < F.size(); i += 9) {
    V3 e[3], n[3];
    double sx[3], sy[3], u[3], v[3];
    for (int c = 0; c < 3; c++) {
      e[c] = toEye(P[F[i + 3 * c]]);
      n[c] = rotN(N[F[i + 3 * c + 2]]);
      u[c] = T[F[i + 3 * c + 1]].first; v[c] = T[F[i + 3 * c + 1]].second;
      proj(e[c], &sx[c], &sy[c]);
    }
    double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    // Zero area is skipped as well, so the divisions by area below are defined.
    if (area >= 0) continue;  // back face (screen y points down, so CCW shows negative)
    // Clamping to the picture leaves an empty range for a triangle wholly outside it.
    int x0 = std::max(0, (int)std::floor(std::min({sx[0], sx[1], sx[2]}))), x1 = std::min(W - 1, (int)std::ceil(std::max({sx[0], sx[1], sx[2]})));
    int y0 = std::max(0, (int)std::floor(std::min({sy[0], sy[1], sy[2]}))), y1 = std::min(H - 1, (int)std::ceil(std::max({sy[0], sy[1], sy[2]})));
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        double px = x + 0.5, py = y + 0.5;
        // Each weight is the signed area opposite its corner over the whole area. Both are
        // negative for a front face, so weights inside are positive and sum to 1.
        double w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
        double w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
        double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Negated to a positive distance, so smaller means nearer; on a tie the triangle drawn
        // first stays.
        double z = -(w0 * e[0].z + w1 * e[1].z + w2 * e[2].z);
        size_t zi = (size_t)y * W + x;
        if (z >= zbuf[zi]) continue;
        zbuf[zi] = z;
        // Blended unit normals come out shorter than 1, so the length is restored before lighting.
        V3 nn = nrm({w0 * n[0].x + w1 * n[1].x + w2 * n[2].x, w0 * n[0].y + w1 * n[1].y + w2 * n[2].y, w0 * n[0].z + w1 * n[1].z + w2 * n[2].z});
        // The v coordinate is flipped because OBJ counts it from the bottom, while image rows
        // start at the top.
        V3 col = sample(stone, w0 * u[0] + w1 * u[1] + w2 * u[2], 1 - (w0 * v[0] + w1 * v[1] + w2 * v[2]));
        V3 pe{w0 * e[0].x + w1 * e[1].x + w2 * e[2].x, w0 * e[0].y + w1 * e[1].y + w2 * e[2].y, -z};
        V3 view = nrm({-pe.x, -pe.y, -pe.z});
        double d = std::max(0.0, dot(nn, L));
        V3 h = nrm({L.x + view.x, L.y + view.y, L.z + view.z});
        double spec = std::pow(std::max(0.0, dot(nn, h)), 40);
        double dv = dot(nn, view);
        V3 r{2 * dv * nn.x - view.x, 2 * dv * nn.y - view.y, 2 * dv * nn.z - view.z};
        // Sphere mapping: a reflection straight back at the eye, (0, 0, 1), gives m = 4 and
        // samples the image centre.
        double m = 2 * std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1) * (r.z + 1));
        V3 env = sample(envi, r.x / m + 0.5, 0.5 - r.y / m);
        double lit = 0.25 + 0.75 * d;
        double R = col.x * lit + 0.35 * env.x + spec, G = col.y * lit + 0.35 * env.y + spec, B = col.z * lit + 0.35 * env.z + spec;
        if (mode == "wire") {
          // The smallest weight falls to zero at the nearest edge, so a small value marks a line
          // along the triangle's border.
          double edge = std::min({w0, w1, w2});
          if (edge < 0.04) { R *= 0.3; G *= 0.3; B = B * 0.3 + 0.3; }
        }
        size_t p = zi * 3;
        img[p] = art::toByte(R); img[p + 1] = art::toByte(G); img[p + 2] = art::toByte(B);
      }
  }
  art::writePPM(argv[3], W, H, img.data());
  return 0;
}
