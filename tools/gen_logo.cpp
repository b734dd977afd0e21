// Builds the logo mesh: the word "quenzal" as solid letters with a chamfered front and back.
// Glyph outlines come from FreeType; the inset outline of the chamfer from FreeType's own
// outline emboldening (same points, so outer and inner rings pair up sample for sample).
// Front and back are meshed with even triangles (a jittered triangular lattice inside the
// outline plus the outline samples, Delaunay-triangulated, boundary edges forced by splitting),
// so that a particle cloud scattered per triangle covers the letters evenly.
// Usage: gen_logo <font.ttf> <out.obj>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include "art_common.h"

namespace {

const char *WORD = "quenzal";
// Sizes in output units (the finished word is WIDTH wide).
const double WIDTH = 1.0;
const double CENTRE_X = 0.03;  // the demo shifts the logo by -0.03 (-3 world units before its x100 scale)
// Triangle edge: the particle field gives a triangle trunc(P^2 * 4096 + 1) points (P its
// perimeter); at this size an even triangle gets 2, so the cloud stays even.
const double EDGE = 0.0056;
const double DEPTH = 0.09;    // front to back
const double BEVEL = 0.0065;   // chamfer width and height
const double TEX = 3.0;        // stone texture repeats per unit
const double TRACKING = 0.025; // extra letter spacing, in em
const double CENTRE_Y = -0.07; // sits a little low, so the raised logo stays in the upper picture

struct V2 { double x, y; };
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator*(V2 a, double k) { return {a.x * k, a.y * k}; }
inline double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
inline double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline double len(V2 a) { return std::sqrt(dot(a, a)); }

struct V3 { double x, y, z; };
inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 cross3(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 norm3(V3 a) {
  double l = std::sqrt(dot3(a, a));
  return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 1};
}

// A closed ring: outer (glyph outline) and inner (chamfer's inset) samples, paired.
struct Ring {
  std::vector<V2> outer, inner;
};

// One glyph outline as segments over point indices; evaluated on the original and the
// emboldened copy alike.
struct Seg { int kind; V2 p0, c, p1; };  // kind 1 = line, 2 = conic

std::vector<std::vector<Seg>> decompose(const FT_Outline &o) {
  std::vector<std::vector<Seg>> out;
  int start = 0;
  for (int ci = 0; ci < o.n_contours; ci++) {
    int end = o.contours[ci], n = end - start + 1;
    auto P = [&](int i) { const FT_Vector &v = o.points[start + ((i % n) + n) % n]; return V2{(double)v.x, (double)v.y}; };
    auto on = [&](int i) { return FT_CURVE_TAG(o.tags[start + ((i % n) + n) % n]) == FT_CURVE_TAG_ON; };
    // start at an on-curve point (or the midpoint of two off points)
    int first = -1;
    for (int i = 0; i < n; i++) if (on(i)) { first = i; break; }
    std::vector<Seg> segs;
    V2 cur = first >= 0 ? P(first) : (P(0) + P(1)) * 0.5;
    int i0 = first >= 0 ? first : 0;
    bool haveCtrl = false;
    V2 ctrl{0, 0};
    for (int k = 1; k <= n; k++) {
      int i = i0 + k;
      V2 p = P(i);
      if (first < 0 && k == n) { p = (P(0) + P(1)) * 0.5; }
      bool isOn = on(i) || (first < 0 && k == n);
      if (isOn) {
        if (haveCtrl) segs.push_back({2, cur, ctrl, p}); else segs.push_back({1, cur, cur, p});
        cur = p; haveCtrl = false;
      } else {
        if (haveCtrl) {
          V2 mid = (ctrl + p) * 0.5;
          segs.push_back({2, cur, ctrl, mid});
          cur = mid;
        }
        ctrl = p; haveCtrl = true;
      }
    }
    if (haveCtrl) segs.push_back({2, cur, ctrl, first >= 0 ? P(first) : (P(0) + P(1)) * 0.5});
    out.push_back(segs);
    start = end + 1;
  }
  return out;
}

V2 evalSeg(const Seg &s, double t) {
  if (s.kind == 1) return s.p0 + (s.p1 - s.p0) * t;
  double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
  return {a * s.p0.x + b * s.c.x + c * s.p1.x, a * s.p0.y + b * s.c.y + c * s.p1.y};
}

double segLen(const Seg &s) {
  if (s.kind == 1) return len(s.p1 - s.p0);
  double L = 0;
  V2 prev = s.p0;
  for (int k = 1; k <= 32; k++) { V2 q = evalSeg(s, k / 32.0); L += len(q - prev); prev = q; }
  return L;
}

// ---- Delaunay triangulation (Bowyer-Watson) --------------------------------------------
struct DT {
  std::vector<V2> p;
  struct T { int a, b, c; double cx, cy, r2; bool alive; };
  std::vector<T> t;
  void circ(T &q) {
    V2 A = p[q.a], B = p[q.b], C = p[q.c];
    double d = 2 * (A.x * (B.y - C.y) + B.x * (C.y - A.y) + C.x * (A.y - B.y));
    double a2 = dot(A, A), b2 = dot(B, B), c2 = dot(C, C);
    q.cx = (a2 * (B.y - C.y) + b2 * (C.y - A.y) + c2 * (A.y - B.y)) / d;
    q.cy = (a2 * (C.x - B.x) + b2 * (A.x - C.x) + c2 * (B.x - A.x)) / d;
    q.r2 = (A.x - q.cx) * (A.x - q.cx) + (A.y - q.cy) * (A.y - q.cy);
  }
  void addTri(int a, int b, int c) {
    if (cross(p[b] - p[a], p[c] - p[a]) < 0) std::swap(b, c);
    T q{a, b, c, 0, 0, 0, true};
    circ(q);
    t.push_back(q);
  }
  void build(const std::vector<V2> &pts) {
    p = pts;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (V2 q : pts) { x0 = std::min(x0, q.x); y0 = std::min(y0, q.y); x1 = std::max(x1, q.x); y1 = std::max(y1, q.y); }
    double d = std::max(x1 - x0, y1 - y0) * 20, mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    int n = (int)pts.size();
    p.push_back({mx - d, my - d}); p.push_back({mx + d, my - d}); p.push_back({mx, my + d});
    t.clear();
    addTri(n, n + 1, n + 2);
    std::vector<int> bad;
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++) {
      V2 q = p[i];
      bad.clear();
      for (int k = 0; k < (int)t.size(); k++) {
        if (!t[k].alive) continue;
        double dx = q.x - t[k].cx, dy = q.y - t[k].cy;
        if (dx * dx + dy * dy < t[k].r2 * (1 - 1e-12)) bad.push_back(k);
      }
      edges.clear();
      for (int k : bad) {
        int v[3] = {t[k].a, t[k].b, t[k].c};
        for (int e = 0; e < 3; e++) edges.push_back({v[e], v[(e + 1) % 3]});
        t[k].alive = false;
      }
      // boundary of the cavity: edges that appear once
      std::map<std::pair<int, int>, int> cnt;
      for (auto &e : edges) cnt[{std::min(e.first, e.second), std::max(e.first, e.second)}]++;
      for (auto &e : edges)
        if (cnt[{std::min(e.first, e.second), std::max(e.first, e.second)}] == 1) addTri(e.first, e.second, i);
      if ((i & 255) == 255) {  // compact dead triangles now and then
        std::vector<T> keep;
        for (auto &q2 : t) if (q2.alive) keep.push_back(q2);
        t.swap(keep);
      }
    }
    std::vector<T> keep;
    for (auto &q2 : t) if (q2.alive && q2.a < n && q2.b < n && q2.c < n) keep.push_back(q2);
    t.swap(keep);
    p.resize(n);
  }
};

// Non-zero winding of a point against the inner rings.
int winding(const std::vector<Ring> &rings, V2 q) {
  int w = 0;
  for (const Ring &r : rings) {
    size_t n = r.inner.size();
    for (size_t i = 0; i < n; i++) {
      V2 a = r.inner[i], b = r.inner[(i + 1) % n];
      if (a.y <= q.y) {
        if (b.y > q.y && cross(b - a, q - a) > 0) w++;
      } else if (b.y <= q.y && cross(b - a, q - a) < 0) w--;
    }
  }
  return w;
}

double segDist(V2 q, V2 a, V2 b) {
  V2 ab = b - a;
  double t = std::clamp(dot(q - a, ab) / std::max(1e-30, dot(ab, ab)), 0.0, 1.0);
  return len(q - (a + ab * t));
}

// ---- mesh output ------------------------------------------------------------------------
struct Mesh {
  std::vector<V3> pos;
  std::vector<std::pair<double, double>> uv;
  std::vector<V3> nrm;
  std::map<std::tuple<long, long>, int> uvIndex;
  std::map<std::tuple<long, long, long>, int> nIndex;
  struct Corner { int p, t, n; };
  std::vector<Corner> corners;  // three per triangle
  int addPos(V3 v) { pos.push_back(v); return (int)pos.size() - 1; }
  int addUV(double u, double v) {
    auto key = std::make_tuple(std::lround(u * 1e5), std::lround(v * 1e5));
    auto it = uvIndex.find(key);
    if (it != uvIndex.end()) return it->second;
    uv.push_back({u, v});
    return uvIndex[key] = (int)uv.size() - 1;
  }
  int addN(V3 n) {
    n = norm3(n);
    auto key = std::make_tuple(std::lround(n.x * 1e4), std::lround(n.y * 1e4), std::lround(n.z * 1e4));
    auto it = nIndex.find(key);
    if (it != nIndex.end()) return it->second;
    nrm.push_back(n);
    return nIndex[key] = (int)nrm.size() - 1;
  }
  // A triangle, turned counter-clockwise as seen from the side `out` points to.
  void tri(Corner a, Corner b, Corner c, V3 out) {
    V3 n = cross3(sub(pos[b.p], pos[a.p]), sub(pos[c.p], pos[a.p]));
    if (dot3(n, out) < 0) std::swap(b, c);
    corners.push_back(a); corners.push_back(b); corners.push_back(c);
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <out.obj>\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
    std::fprintf(stderr, "cannot open font %s\n", argv[1]);
    return 1;
  }
  const double em = face->units_per_EM;
  // Lay out the word in font units to find its ink width.
  struct Placed { FT_UInt index; double x; };
  std::vector<Placed> placed;
  double penX = 0, inkMin = 1e30, inkMax = -1e30, yMin = 1e30, yMax = -1e30;
  FT_UInt prev = 0;
  for (const char *c = WORD; *c; c++) {
    FT_UInt gi = FT_Get_Char_Index(face, (FT_ULong)*c);
    if (prev) {
      FT_Vector k;
      FT_Get_Kerning(face, prev, gi, FT_KERNING_UNSCALED, &k);
      penX += k.x;
    }
    FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    FT_BBox bb;
    FT_Outline_Get_CBox(&face->glyph->outline, &bb);
    inkMin = std::min(inkMin, penX + bb.xMin); inkMax = std::max(inkMax, penX + bb.xMax);
    yMin = std::min(yMin, (double)bb.yMin); yMax = std::max(yMax, (double)bb.yMax);
    placed.push_back({gi, penX});
    penX += face->glyph->metrics.horiAdvance + TRACKING * em;
    prev = gi;
  }
  const double k = WIDTH / (inkMax - inkMin);  // font units to output units
  const double offX = CENTRE_X - (inkMin + inkMax) / 2 * k, offY = CENTRE_Y - (yMin + yMax) / 2 * k;
  const double sFU = EDGE / k;                  // edge length in font units
  const double zf = DEPTH / 2, zs = DEPTH / 2 - BEVEL;
  int sideRows = std::max(1, (int)std::lround((zs * 2) / EDGE));

  Mesh mesh;
  art::Rng rng(4242);
  for (const Placed &pl : placed) {
    FT_Load_Glyph(face, pl.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    FT_Outline &src = face->glyph->outline;
    FT_Outline inset;
    FT_Outline_New(lib, (FT_UInt)src.n_points, src.n_contours, &inset);
    FT_Outline_Copy(&src, &inset);
    FT_Outline_EmboldenXY(&inset, (FT_Pos)std::lround(-2 * BEVEL / k), (FT_Pos)std::lround(-2 * BEVEL / k));
    bool fillLeft = FT_Outline_Get_Orientation(&src) == FT_ORIENTATION_POSTSCRIPT;
    auto segO = decompose(src), segI = decompose(inset);
    FT_Outline_Done(lib, &inset);
    // Sample each contour; split segment lengths come from the outer outline.
    std::vector<Ring> rings;
    for (size_t ci = 0; ci < segO.size(); ci++) {
      Ring r;
      for (size_t si = 0; si < segO[ci].size(); si++) {
        int n = std::max(1, (int)std::ceil(segLen(segO[ci][si]) / sFU - 0.25));
        for (int j = 0; j < n; j++) {
          double t = (double)j / n;
          V2 o = evalSeg(segO[ci][si], t), in = evalSeg(segI[ci][si], t);
          r.outer.push_back({o.x * k, o.y * k});
          r.inner.push_back({in.x * k, in.y * k});
        }
      }
      // drop repeats (zero-length segments)
      Ring c;
      for (size_t i = 0; i < r.outer.size(); i++) {
        V2 nxt = r.outer[(i + 1) % r.outer.size()];
        if (len(nxt - r.outer[i]) < 1e-9) continue;
        c.outer.push_back(r.outer[i]); c.inner.push_back(r.inner[i]);
      }
      if (c.outer.size() >= 3) rings.push_back(c);
    }
    for (Ring &r : rings)
      for (size_t i = 0; i < r.outer.size(); i++) {
        r.outer[i].x += pl.x * k; r.inner[i].x += pl.x * k;
      }
    // Lattice points strictly inside, away from the inner outline.
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
    for (Ring &r : rings)
      for (V2 q : r.inner) { bx0 = std::min(bx0, q.x); by0 = std::min(by0, q.y); bx1 = std::max(bx1, q.x); by1 = std::max(by1, q.y); }
    std::vector<V2> lattice;
    double dy = EDGE * std::sqrt(3.0) / 2;
    for (int j = 0; by0 + j * dy <= by1; j++)
      for (int i = -1; bx0 + i * EDGE <= bx1; i++) {
        V2 q{bx0 + i * EDGE + ((j & 1) ? EDGE / 2 : 0) + rng.range(-0.06, 0.06) * EDGE,
             by0 + j * dy + rng.range(-0.06, 0.06) * EDGE};
        if (winding(rings, q) == 0) continue;
        double dmin = 1e30;
        for (Ring &r : rings)
          for (size_t a = 0; a < r.inner.size(); a++)
            dmin = std::min(dmin, segDist(q, r.inner[a], r.inner[(a + 1) % r.inner.size()]));
        if (dmin > 0.62 * EDGE) lattice.push_back(q);
      }
    // Triangulate; split outline segments that the triangulation misses, then again.
    DT dt;
    for (int pass = 0;; pass++) {
      std::vector<V2> pts;
      for (Ring &r : rings) pts.insert(pts.end(), r.inner.begin(), r.inner.end());
      pts.insert(pts.end(), lattice.begin(), lattice.end());
      dt.build(pts);
      std::set<std::pair<int, int>> have;
      for (auto &q : dt.t) {
        int v[3] = {q.a, q.b, q.c};
        for (int e = 0; e < 3; e++) have.insert({std::min(v[e], v[(e + 1) % 3]), std::max(v[e], v[(e + 1) % 3])});
      }
      int missing = 0, base = 0;
      std::vector<Ring> next;
      for (Ring &r : rings) {
        Ring nr;
        int n = (int)r.inner.size();
        for (int i = 0; i < n; i++) {
          nr.outer.push_back(r.outer[i]); nr.inner.push_back(r.inner[i]);
          int a = base + i, b = base + (i + 1) % n;
          if (!have.count({std::min(a, b), std::max(a, b)})) {
            missing++;
            nr.outer.push_back((r.outer[i] + r.outer[(i + 1) % n]) * 0.5);
            nr.inner.push_back((r.inner[i] + r.inner[(i + 1) % n]) * 0.5);
          }
        }
        base += n;
        next.push_back(nr);
      }
      if (!missing) break;
      if (pass >= 6) { std::fprintf(stderr, "glyph %u: %d outline edges not recovered\n", pl.index, missing); break; }
      rings.swap(next);
    }
    // Positions: ring levels (front inner, outer at side rows, back inner), then lattice.
    int nRing = 0;
    for (Ring &r : rings) nRing += (int)r.inner.size();
    std::vector<int> frontIdx(nRing + lattice.size()), backIdx(nRing + lattice.size());
    {
      int at = 0;
      for (Ring &r : rings)
        for (V2 q : r.inner) { frontIdx[at] = mesh.addPos({q.x + offX, q.y + offY, zf}); backIdx[at] = mesh.addPos({q.x + offX, q.y + offY, -zf}); at++; }
      for (V2 q : lattice) { frontIdx[at] = mesh.addPos({q.x + offX, q.y + offY, zf}); backIdx[at] = mesh.addPos({q.x + offX, q.y + offY, -zf}); at++; }
    }
    int nFront = mesh.addN({0, 0, 1}), nBack = mesh.addN({0, 0, -1});
    for (auto &q : dt.t) {
      V2 cen = (dt.p[q.a] + dt.p[q.b] + dt.p[q.c]) * (1.0 / 3);
      if (winding(rings, cen) == 0) continue;
      int v[3] = {q.a, q.b, q.c};
      Mesh::Corner f[3], b[3];
      for (int e = 0; e < 3; e++) {
        V2 pp = dt.p[v[e]];
        f[e] = {frontIdx[v[e]], mesh.addUV((pp.x + offX) * TEX, (pp.y + offY) * TEX), nFront};
        b[e] = {backIdx[v[e]], mesh.addUV(1 - (pp.x + offX) * TEX, (pp.y + offY) * TEX), nBack};
      }
      mesh.tri(f[0], f[1], f[2], {0, 0, 1});
      mesh.tri(b[0], b[1], b[2], {0, 0, -1});
    }
    // Chamfers and sides, ring by ring.
    int at = 0;
    for (Ring &r : rings) {
      int n = (int)r.outer.size();
      std::vector<int> outerRow((size_t)n * (sideRows + 1));
      for (int row = 0; row <= sideRows; row++) {
        double z = zs - 2 * zs * row / sideRows;
        for (int i = 0; i < n; i++) outerRow[(size_t)row * n + i] = mesh.addPos({r.outer[i].x + offX, r.outer[i].y + offY, z});
      }
      std::vector<double> arc(n + 1, 0);
      for (int i = 0; i < n; i++) arc[i + 1] = arc[i] + len(r.outer[(i + 1) % n] - r.outer[i]);
      // outward normal of each edge in the plane
      std::vector<V2> en(n);
      for (int i = 0; i < n; i++) {
        V2 d = r.outer[(i + 1) % n] - r.outer[i];
        double l = len(d);
        en[i] = fillLeft ? V2{d.y / l, -d.x / l} : V2{-d.y / l, d.x / l};
      }
      // Vertex normal for edge e at its end `end` (0 = start vertex, 1 = end vertex):
      // smooth with the neighbouring edge when the turn is gentle, else the edge's own.
      auto vn = [&](const std::vector<V3> &faceN, int e, int end) {
        int nb = end == 0 ? (e - 1 + n) % n : (e + 1) % n;
        if (dot3(faceN[e], faceN[nb]) > std::cos(38 * M_PI / 180)) return norm3(add(faceN[e], faceN[nb]));
        return faceN[e];
      };
      std::vector<V3> sideN(n), bevF(n), bevB(n);
      for (int i = 0; i < n; i++) {
        sideN[i] = {en[i].x, en[i].y, 0};
        int j = (i + 1) % n;
        V3 o0{r.outer[i].x, r.outer[i].y, zs}, o1{r.outer[j].x, r.outer[j].y, zs};
        V3 i0{r.inner[i].x, r.inner[i].y, zf};
        V3 along = sub(o1, o0), up = sub(i0, o0);
        V3 nf = norm3(cross3(along, up));
        if (dot3(nf, {en[i].x, en[i].y, 1}) < 0) nf = {-nf.x, -nf.y, -nf.z};
        bevF[i] = nf;
        bevB[i] = {nf.x, nf.y, -nf.z};
      }
      for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        double u0 = arc[i] * TEX, u1 = arc[i + 1] * TEX;
        // side wall rows
        V3 out{en[i].x, en[i].y, 0};
        int na = mesh.addN(vn(sideN, i, 0)), nb = mesh.addN(vn(sideN, i, 1));
        for (int row = 0; row < sideRows; row++) {
          double za = zs - 2 * zs * row / sideRows, zb = zs - 2 * zs * (row + 1) / sideRows;
          Mesh::Corner a{outerRow[(size_t)row * n + i], mesh.addUV(u0, za * TEX), na};
          Mesh::Corner b{outerRow[(size_t)row * n + j], mesh.addUV(u1, za * TEX), nb};
          Mesh::Corner c{outerRow[(size_t)(row + 1) * n + j], mesh.addUV(u1, zb * TEX), nb};
          Mesh::Corner d{outerRow[(size_t)(row + 1) * n + i], mesh.addUV(u0, zb * TEX), na};
          mesh.tri(a, b, c, out);
          mesh.tri(a, c, d, out);
        }
        // front and back chamfers
        for (int side = 0; side < 2; side++) {
          const std::vector<V3> &bn = side == 0 ? bevF : bevB;
          int oRow = side == 0 ? 0 : sideRows;
          const std::vector<int> &inIdx = side == 0 ? frontIdx : backIdx;
          double zo = side == 0 ? zs : -zs, zi = side == 0 ? zf : -zf;
          int ma = mesh.addN(vn(bn, i, 0)), mb = mesh.addN(vn(bn, i, 1));
          Mesh::Corner a{outerRow[(size_t)oRow * n + i], mesh.addUV(u0, zo * TEX), ma};
          Mesh::Corner b{outerRow[(size_t)oRow * n + j], mesh.addUV(u1, zo * TEX), mb};
          Mesh::Corner c{inIdx[at + j], mesh.addUV(u1, zi * TEX), mb};
          Mesh::Corner d{inIdx[at + i], mesh.addUV(u0, zi * TEX), ma};
          // split along the shorter diagonal: corners pinch the inner ring
          V3 pa = mesh.pos[a.p], pb = mesh.pos[b.p], pc = mesh.pos[c.p], pd = mesh.pos[d.p];
          if (dot3(sub(pc, pa), sub(pc, pa)) <= dot3(sub(pd, pb), sub(pd, pb))) {
            mesh.tri(a, b, c, bn[i]);
            mesh.tri(a, c, d, bn[i]);
          } else {
            mesh.tri(a, b, d, bn[i]);
            mesh.tri(b, c, d, bn[i]);
          }
        }
      }
      at += n;
    }
  }

  // Write the OBJ: one group, positions first, then coordinates, normals and faces.
  FILE *f = std::fopen(argv[2], "wb");
  if (!f) { std::fprintf(stderr, "cannot write %s\n", argv[2]); return 1; }
  std::fprintf(f, "# quenzal logo, made by tools/gen_logo from %s\n", std::strrchr(argv[1], '/') ? std::strrchr(argv[1], '/') + 1 : argv[1]);
  std::fprintf(f, "g quenzal\n");
  for (V3 p : mesh.pos) std::fprintf(f, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
  for (auto &t : mesh.uv) std::fprintf(f, "vt %.4f %.4f\n", t.first, t.second);
  for (V3 n : mesh.nrm) std::fprintf(f, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
  for (size_t i = 0; i < mesh.corners.size(); i += 3) {
    std::fprintf(f, "f");
    for (int c = 0; c < 3; c++) {
      const Mesh::Corner &q = mesh.corners[i + c];
      std::fprintf(f, " %d/%d/%d", q.p + 1, q.t + 1, q.n + 1);
    }
    std::fprintf(f, "\n");
  }
  std::fclose(f);
  // Report: counts, particle count with the field's density, worst triangle shape.
  double particles = 0, worst = 1e9;
  int poor = 0;
  size_t nt = mesh.corners.size() / 3;
  for (size_t i = 0; i < nt; i++) {
    V3 a = mesh.pos[mesh.corners[3 * i].p], b = mesh.pos[mesh.corners[3 * i + 1].p], c = mesh.pos[mesh.corners[3 * i + 2].p];
    float P = (float)(std::sqrt(dot3(sub(a, b), sub(a, b))) + std::sqrt(dot3(sub(b, c), sub(b, c))) + std::sqrt(dot3(sub(c, a), sub(c, a))));
    particles += std::trunc(P * P * 4096.0 + 1);
    double area = 0.5 * std::sqrt(dot3(cross3(sub(b, a), sub(c, a)), cross3(sub(b, a), sub(c, a))));
    double q = P * P / std::max(area, 1e-30);  // 20.8 for an equilateral triangle
    worst = std::min(worst, 20.78 / q);
    if (20.78 / q < 0.3) poor++;
  }
  std::printf("positions %zu, texcoords %zu, normals %zu, triangles %zu, particles %.0f, worst shape %.3f, %d below 0.3\n",
              mesh.pos.size(), mesh.uv.size(), mesh.nrm.size(), nt, particles, worst, poor);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
