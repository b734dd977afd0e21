// Building blocks of the synthesizer: noise, band-limited oscillators,
// filters, envelopes and the two send effects. Everything is deterministic.
#pragma once
#include <math.h>
#include <stdint.h>
#include <vector>
#include "tempo.h"   // SAMPLE_RATE

constexpr int SR = SAMPLE_RATE;
constexpr double TAU = 6.283185307179586;

// xorshift32: the same noise on every run and every machine.
struct Noise {
  uint32_t s = 0x9e3779b9u;
  explicit Noise(uint32_t seed = 1) : s(seed * 2654435761u + 0x9e3779b9u) {}
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (float)((double)s / 2147483648.0 - 1.0);
  }
};

inline double midiHz(double note) { return 440.0 * pow(2.0, (note - 69.0) / 12.0); }
inline float dbGain(float db) { return powf(10.0f, db / 20.0f); }

// Correction around a step of a naive saw or square (polyBLEP): keeps the
// oscillators free of the aliasing that makes digital saws sound harsh.
inline double polyBlep(double t, double dt)
{
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Saw {
  double phase = 0;
  float tick(double hz)
  {
    double dt = hz / SR;
    double v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return (float)v;
  }
};

struct Square {
  double phase = 0;
  float tick(double hz, double width = 0.5)
  {
    double dt = hz / SR;
    double v = phase < width ? 1.0 : -1.0;
    v += polyBlep(phase, dt);
    double p2 = phase + 1.0 - width;
    if (p2 >= 1.0) p2 -= 1.0;
    v -= polyBlep(p2, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return (float)v;
  }
};

struct Sine {
  double phase = 0;
  float tick(double hz)
  {
    float v = (float)sin(TAU * phase);
    phase += hz / SR;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Trapezoidal state-variable filter: stable under fast cutoff sweeps.
struct Svf {
  double ic1 = 0, ic2 = 0;
  float lp = 0, bp = 0, hp = 0;
  void tick(float x, double hz, double q)
  {
    if (hz > SR * 0.45) hz = SR * 0.45;
    if (hz < 10) hz = 10;
    double g = tan(M_PI * hz / SR), k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = (float)v2;
    bp = (float)v1;
    hp = (float)(x - k * v1 - v2);
  }
};

struct OnePole {
  float z = 0;
  float lowpass(float x, double hz)
  {
    float a = (float)(1.0 - exp(-TAU * hz / SR));
    z += a * (x - z);
    return z;
  }
};

// Biquad in direct form I, for the fixed filters of the master and the meter.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double tick(double x)
  {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  static Biquad highShelf(double hz, double q, double db)
  {
    Biquad f;
    double A = pow(10.0, db / 40.0), w = TAU * hz / SR, al = sin(w) / (2 * q), c = cos(w);
    double a0 = (A + 1) - (A - 1) * c + 2 * sqrt(A) * al;
    f.b0 = A * ((A + 1) + (A - 1) * c + 2 * sqrt(A) * al) / a0;
    f.b1 = -2 * A * ((A - 1) + (A + 1) * c) / a0;
    f.b2 = A * ((A + 1) + (A - 1) * c - 2 * sqrt(A) * al) / a0;
    f.a1 = 2 * ((A - 1) - (A + 1) * c) / a0;
    f.a2 = ((A + 1) - (A - 1) * c - 2 * sqrt(A) * al) / a0;
    return f;
  }
  static Biquad highPass(double hz, double q)
  {
    Biquad f;
    double w = TAU * hz / SR, al = sin(w) / (2 * q), c = cos(w), a0 = 1 + al;
    f.b0 = (1 + c) / 2 / a0;
    f.b1 = -(1 + c) / a0;
    f.b2 = (1 + c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - al) / a0;
    return f;
  }
  static Biquad lowPass(double hz, double q)
  {
    Biquad f;
    double w = TAU * hz / SR, al = sin(w) / (2 * q), c = cos(w), a0 = 1 + al;
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = (1 - c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - al) / a0;
    return f;
  }
};

// Attack-decay-sustain-release level at time t (s) of a note held for len s.
inline float adsr(double t, double len, double a, double d, double s, double r)
{
  if (t < 0) return 0;
  auto held = [&](double x) {
    if (x < a) return x / a;
    x -= a;
    return s + (1 - s) * exp(-x / d);
  };
  if (t < len) return (float)held(t);
  double rel = t - len;
  return (float)(held(len) * exp(-rel / r));
}

// A stereo buffer of the whole song.
struct Bus {
  std::vector<float> l, r;
  explicit Bus(size_t n = 0) : l(n), r(n) {}
  size_t size() const { return l.size(); }
  void add(size_t i, float a, float b)
  {
    if (i < l.size()) {
      l[i] += a;
      r[i] += b;
    }
  }
};

// Stereo comb/all-pass reverb after the classic Schroeder-Moorer design.
struct Reverb {
  struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
    float tick(float x, float fb, float damp)
    {
      float y = buf[i];
      store = y * (1 - damp) + store * damp;
      buf[i] = x + store * fb;
      if (++i >= buf.size()) i = 0;
      return y;
    }
  };
  struct Allpass {
    std::vector<float> buf;
    size_t i = 0;
    float tick(float x)
    {
      float b = buf[i];
      float y = -x + b;
      buf[i] = x + b * 0.5f;
      if (++i >= buf.size()) i = 0;
      return y;
    }
  };
  Comb cl[8], cr[8];
  Allpass al[4], ar[4];
  float room, damp;
  Reverb(float roomSize, float damping) : room(roomSize), damp(damping)
  {
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int alls[4] = {556, 441, 341, 225};
    for (int k = 0; k < 8; k++) {
      cl[k].buf.assign(combs[k], 0.0f);
      cr[k].buf.assign(combs[k] + 23, 0.0f);
    }
    for (int k = 0; k < 4; k++) {
      al[k].buf.assign(alls[k], 0.0f);
      ar[k].buf.assign(alls[k] + 23, 0.0f);
    }
  }
  void tick(float inl, float inr, float &outl, float &outr)
  {
    float in = (inl + inr) * 0.015f;
    float l = 0, r = 0;
    for (int k = 0; k < 8; k++) {
      l += cl[k].tick(in, room, damp);
      r += cr[k].tick(in, room, damp);
    }
    for (int k = 0; k < 4; k++) {
      l = al[k].tick(l);
      r = ar[k].tick(r);
    }
    outl = l;
    outr = r;
  }
};

// Ping-pong delay with a darkening feedback path.
struct PingPong {
  std::vector<float> bl, br;
  size_t i = 0;
  float fb;
  OnePole dl, dr;
  PingPong(int samples, float feedback) : bl(samples), br(samples), fb(feedback) {}
  void tick(float inl, float inr, float &outl, float &outr)
  {
    float yl = bl[i], yr = br[i];
    // Left echo feeds the right line and back: the echoes bounce across.
    bl[i] = dl.lowpass(0.5f * (inl + inr) + yr * fb, 3500);
    br[i] = dr.lowpass(yl * fb, 3500);
    if (++i >= bl.size()) i = 0;
    outl = yl;
    outr = yr;
  }
};
