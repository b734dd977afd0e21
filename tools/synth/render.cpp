// The mixer: renders every event list into its bus, pumps the sidechained
// buses with the kick, adds reverb and delay, then limits and levels the mix.
#include <algorithm>
#include <deque>
#include <stdio.h>
#include <stdlib.h>
#include "song.h"

// The mixing desk: one fader per bus.
static const struct {
  float kick, drums, pads, bass, arp, lead, bell, fx, reverb, delay;
} FADER = {0.5f, 1.0f, 0.85f, 0.55f, 0.45f, 0.62f, 0.6f, 0.5f, 0.9f, 0.35f};

static size_t songSamples() { return (size_t)(SONG_SECONDS * SR); }

// Gain curve of the sidechain: a quick dip at each pump point that recovers
// over about two thirds of a beat.
static std::vector<float> pumpCurve(const std::vector<Ev> &pumps, size_t n)
{
  std::vector<float> g(n, 1.0f);
  const double recover = 0.27;
  for (const Ev &p : pumps) {
    long p0 = beatSample(p.beat);
    long len = (long)(recover * SR);
    for (long i = -88; i < len; i++) {
      long k = p0 + i;
      if (k < 0 || k >= (long)n) continue;
      double d;
      if (i < 0) d = (double)(i + 88) / 88.0;
      else {
        double x = (double)i / len;
        d = (1 - x) * (1 - x) * (1 + 2 * x);
      }
      g[k] = std::min(g[k], (float)(1.0 - p.vel * d));
    }
  }
  return g;
}

static void sendTo(Bus &send, const Bus &src, float amount)
{
  for (size_t i = 0; i < src.size(); i++) {
    send.l[i] += src.l[i] * amount;
    send.r[i] += src.r[i] * amount;
  }
}

Bus renderSong(const Score &s)
{
  size_t n = songSamples();
  Bus kick(n), drums(n), pads(n), bass(n), arp(n), lead(n), bell(n), fx(n);
  uint32_t seed = 100;
  for (const Ev &e : s.kick) playKick(kick, e);
  for (const Ev &e : s.clap) playClap(drums, e, seed++);
  for (const Ev &e : s.snare) playSnare(drums, e, seed++);
  for (const Ev &e : s.hat) playHat(drums, e, seed++, 0.028);
  for (const Ev &e : s.openHat) playHat(drums, e, seed++, 0.11);
  for (const Ev &e : s.ride) playHat(drums, e, seed++, 0.22);
  for (const Ev &e : s.crash) playCrash(fx, e, seed++);
  for (const Ev &e : s.impact) playImpact(fx, e, seed++);
  for (const Ev &e : s.riser) playRiser(fx, e, seed++);
  for (const Ev &e : s.downer) playDowner(fx, e, seed++);
  for (const Ev &e : s.bass) playBass(bass, e);
  for (const Chord &c : s.pad) playPad(pads, c);
  for (const Ev &e : s.arp) playPluck(arp, e);
  for (const Ev &e : s.stab) playStab(arp, e, s.stabChords[(size_t)e.note]);
  for (const Ev &e : s.lead) playLead(lead, e);
  for (const Ev &e : s.bell) playBell(bell, e);

  // Pump the pads, bass and arpeggio hard and the melody lightly.
  std::vector<float> duck = pumpCurve(s.pump, n);
  for (size_t i = 0; i < n; i++) {
    float g = duck[i], gl = 1.0f - 0.35f * (1.0f - duck[i]);
    pads.l[i] *= g, pads.r[i] *= g;
    bass.l[i] *= g, bass.r[i] *= g;
    arp.l[i] *= g, arp.r[i] *= g;
    lead.l[i] *= gl, lead.r[i] *= gl;
  }

  Bus verbIn(n), delayIn(n);
  sendTo(verbIn, pads, 0.35f);
  sendTo(verbIn, arp, 0.25f);
  sendTo(verbIn, lead, 0.3f);
  sendTo(verbIn, bell, 0.55f);
  sendTo(verbIn, drums, 0.12f);
  sendTo(verbIn, fx, 0.45f);
  sendTo(delayIn, arp, 0.35f);
  sendTo(delayIn, lead, 0.22f);
  sendTo(delayIn, bell, 0.3f);

  // QZ_LEVELS=1 prints each bus's level per section while balancing the mix.
  if (getenv("QZ_LEVELS")) {
    static const double marks[] = {0, 68, 100, 104, 136, 168, 200, 264, 296, 348, 380, 412, 467, 476, 504};
    struct Named { const char *name; const Bus *bus; float fader; };
    const Named buses[] = {{"kick", &kick, FADER.kick}, {"drums", &drums, FADER.drums}, {"pads", &pads, FADER.pads},
                           {"bass", &bass, FADER.bass}, {"arp", &arp, FADER.arp},       {"lead", &lead, FADER.lead},
                           {"bell", &bell, FADER.bell}, {"fx", &fx, FADER.fx}};
    for (size_t k = 0; k + 1 < sizeof marks / sizeof marks[0]; k++) {
      fprintf(stderr, "beat %3.0f:", marks[k]);
      for (const Named &b : buses) {
        double acc = 0;
        long a = beatSample(marks[k]), e = std::min((long)n, beatSample(marks[k + 1]));
        for (long i = a; i < e; i++) acc += b.bus->l[i] * b.bus->l[i] + b.bus->r[i] * b.bus->r[i];
        double rms = sqrt(acc / (2.0 * (e - a) + 1e-9)) * b.fader;
        fprintf(stderr, " %s %5.1f", b.name, 20 * log10(rms + 1e-9));
      }
      fprintf(stderr, "\n");
    }
  }

  Bus mix(n);
  Reverb verb(0.86f, 0.35f);
  PingPong delay((int)(BEAT_SAMPLES * 3 / 4), 0.42f);
  Biquad vhl = Biquad::highPass(280, 0.7), vhr = Biquad::highPass(280, 0.7);
  Biquad vll = Biquad::lowPass(6500, 0.7), vlr = Biquad::lowPass(6500, 0.7);
  for (size_t i = 0; i < n; i++) {
    float rl, rr, dl, dr;
    verb.tick((float)vll.tick(vhl.tick(verbIn.l[i])), (float)vlr.tick(vhr.tick(verbIn.r[i])), rl, rr);
    delay.tick(delayIn.l[i], delayIn.r[i], dl, dr);
    // The reverb breathes with the pump a little, so the tails do not mush.
    float gv = 1.0f - 0.5f * (1.0f - duck[i]);
    mix.l[i] = FADER.kick * kick.l[i] + FADER.drums * drums.l[i] + FADER.pads * pads.l[i] +
               FADER.bass * bass.l[i] + FADER.arp * arp.l[i] + FADER.lead * lead.l[i] +
               FADER.bell * bell.l[i] + FADER.fx * fx.l[i] + FADER.reverb * rl * gv + FADER.delay * dl;
    mix.r[i] = FADER.kick * kick.r[i] + FADER.drums * drums.r[i] + FADER.pads * pads.r[i] +
               FADER.bass * bass.r[i] + FADER.arp * arp.r[i] + FADER.lead * lead.r[i] +
               FADER.bell * bell.r[i] + FADER.fx * fx.r[i] + FADER.reverb * rr * gv + FADER.delay * dr;
  }
  return mix;
}

// BS.1770 integrated loudness with K-weighting and the two gates.
double integratedLufs(const Bus &b)
{
  size_t n = b.size();
  std::vector<double> e(n);
  Biquad s1 = Biquad::highShelf(1500, 1 / sqrt(2.0), 4.0), s2 = s1;
  Biquad h1 = Biquad::highPass(38, 0.5), h2 = h1;
  for (size_t i = 0; i < n; i++) {
    double l = h1.tick(s1.tick(b.l[i])), r = h2.tick(s2.tick(b.r[i]));
    e[i] = l * l + r * r;
  }
  size_t block = (size_t)(0.4 * SR), hop = (size_t)(0.1 * SR);
  std::vector<double> z;
  std::vector<double> prefix(n + 1, 0.0);
  for (size_t i = 0; i < n; i++) prefix[i + 1] = prefix[i] + e[i];
  for (size_t s = 0; s + block <= n; s += hop) z.push_back((prefix[s + block] - prefix[s]) / block);
  auto loud = [](double v) { return -0.691 + 10 * log10(v > 0 ? v : 1e-20); };
  double sum = 0;
  int cnt = 0;
  for (double v : z)
    if (loud(v) > -70) sum += v, cnt++;
  if (!cnt) return -100;
  double rel = loud(sum / cnt) - 10;
  sum = 0;
  cnt = 0;
  for (double v : z)
    if (loud(v) > -70 && loud(v) > rel) sum += v, cnt++;
  return cnt ? loud(sum / cnt) : -100;
}

// Look-ahead peak limiter: the gain reaches its floor before the peak
// arrives and recovers slowly, so it never clips and never clicks.
static void limit(const Bus &in, Bus &out, float gain, float ceiling)
{
  size_t n = in.size();
  const long ahead = 220; // 5 ms
  std::vector<float> need(n);
  for (size_t i = 0; i < n; i++) {
    float p = std::max(fabsf(in.l[i]), fabsf(in.r[i])) * gain;
    need[i] = p > ceiling ? ceiling / p : 1.0f;
  }
  // m[i]: the smallest gain needed in [i, i + ahead) (monotone queue).
  std::vector<float> m(n, 1.0f);
  std::deque<size_t> q;
  for (size_t j = 0; j < n + ahead; j++) {
    if (j < n) {
      while (!q.empty() && need[q.back()] >= need[j]) q.pop_back();
      q.push_back(j);
    }
    long first = (long)j - ahead + 1;
    while (!q.empty() && (long)q.front() < first) q.pop_front();
    if (first >= 0 && first < (long)n) m[(size_t)first] = q.empty() ? 1.0f : need[q.front()];
  }
  // Instant attack and a 120 ms release, then a box filter over the look-ahead:
  // around each peak p every sample in (p - ahead, p] is at or below need[p],
  // so their mean is too.
  float rel = (float)(1.0 - exp(-1.0 / (0.12 * SR))), g = 1.0f;
  double acc = ahead; // the window starts out full of unity gain
  std::vector<float> sm(n);
  for (size_t i = 0; i < n; i++) {
    g = m[i] < g ? m[i] : g + (m[i] - g) * rel;
    sm[i] = g;
    acc += g;
    acc -= i >= (size_t)ahead ? sm[i - ahead] : 1.0f;
    float gg = (float)(acc / ahead) * gain;
    out.l[i] = in.l[i] * gg;
    out.r[i] = in.r[i] * gg;
  }
}

Master masterSong(Bus &mix, double targetLufs, float ceilingDb)
{
  size_t n = mix.size();
  // Clean up the extremes: no rumble below 28 Hz, a softer top above 9 kHz.
  Biquad hl = Biquad::highPass(28, 0.7), hr = hl;
  Biquad sl = Biquad::highShelf(9000, 0.7, -3.0), sr = sl;
  for (size_t i = 0; i < n; i++) {
    mix.l[i] = (float)sl.tick(hl.tick(mix.l[i]));
    mix.r[i] = (float)sr.tick(hr.tick(mix.r[i]));
  }
  // The tail fades to silence over the last second.
  for (size_t i = n - SR; i < n; i++) {
    float f = (float)(n - i) / SR;
    mix.l[i] *= f * f;
    mix.r[i] *= f * f;
  }
  float ceiling = dbGain(ceilingDb), gain = 1.0f;
  Bus out(n);
  double l = 0;
  for (int pass = 0; pass < 5; pass++) {
    limit(mix, out, gain, ceiling);
    l = integratedLufs(out);
    gain *= (float)pow(10.0, (targetLufs - l) / 20.0);
  }
  limit(mix, out, gain, ceiling);
  l = integratedLufs(out);
  float peak = 0;
  for (size_t i = 0; i < n; i++) peak = std::max(peak, std::max(fabsf(out.l[i]), fabsf(out.r[i])));
  mix = out;
  return Master{l, 20 * log10(peak), gain};
}
