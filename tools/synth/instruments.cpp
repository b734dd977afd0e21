// The instruments: every sound of the soundtrack is made here from
// oscillators, noise, filters and envelopes.
#include "song.h"

// Each instrument turns one event or chord into samples and adds them to a shared stereo bus. The
// start beat becomes a sample position, then a loop runs local oscillators, noise and filters
// through an envelope. All of that state starts fresh on each call, so notes don't influence each
// other, and the bus merely sums them. Samples past the end of the bus are dropped by its add
// method, so a tail may overrun the song. Noise seeds come from the caller or are fixed, which
// makes a render repeatable.
static long samplesOf(double seconds) { return (long)(seconds * SR); }

// A 10 ms fade at the end of a sound, so a tail cut short never clicks.
static float tailFade(long i, long n) { return i > n - 441 ? (float)(n - i) / 441.0f : 1.0f; }

// A sine whose pitch drops from 322 Hz towards 47 Hz, plus a short noise click. The event's a
// value sets both the click's level and the brightness.
void playKick(Bus &b, const Ev &e)
{
  long p0 = beatSample(e.beat), n = samplesOf(0.55);
  Noise nz(7);
  double phase = 0;
  OnePole tone, clickLp;
  // Squaring keeps low values dark: a = 0 gives 180 Hz, 0.5 gives 2430 Hz and 1 gives 9180 Hz.
  double cut = 180 + 9000 * e.a * e.a;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    double hz = 47 + 115 * exp(-t / 0.032) + 160 * exp(-t / 0.004);
    double body = sin(phase);
    // The phase is summed step by step because the pitch keeps changing; computing it as frequency
    // times time would bend the sweep.
    phase += TAU * hz / SR;
    double amp = (t < 0.0015 ? t / 0.0015 : 1.0) * (t < 0.06 ? 1.0 : exp(-(t - 0.06) / 0.14));
    // Dividing by tanh(1.6) brings a full-level body back to exactly 1 after the soft clipping.
    float x = (float)(tanh(1.6 * body * amp) / tanh(1.6));
    x += 0.25f * e.a * clickLp.lowpass(nz.next(), 5000) * (float)exp(-t / 0.004);
    x = tone.lowpass(x, cut);
    // Fade the last few milliseconds so no tail is cut off hard.
    if (i > n - 441) x *= (float)(n - i) / 441.0f;
    b.add(p0 + i, x * e.vel, x * e.vel);
  }
}

// Separate noise and slightly different filter centres for left and right make the clap wide.
void playClap(Bus &b, const Ev &e, uint32_t seed)
{
  long p0 = beatSample(e.beat), n = samplesOf(0.35);
  Noise nl(seed), nr(seed + 1000);
  Svf fl, fr;
  OnePole tl, tr;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    double env = 0;
    for (int k = 0; k < 3; k++) {
      // The three bursts start at 0, 11 and 22 ms; a negative tk means that burst hasn't begun.
      // The longer tail joins with the third.
      double tk = t - 0.011 * k;
      if (tk >= 0) env += exp(-tk / 0.005) * (tk < 0.0005 ? tk / 0.0005 : 1);
    }
    if (t > 0.022) env += 0.8 * exp(-(t - 0.022) / 0.09);
    fl.tick(nl.next(), 1250, 1.1);
    fr.tick(nr.next(), 1350, 1.1);
    float g = (float)env * e.vel * 3.0f; // the band-passed noise is quiet
    // A gentle low-pass keeps the clap's noise out of the top octave.
    g *= tailFade(i, n);
    b.add(p0 + i, tl.lowpass(fl.bp, 6000) * g, tr.lowpass(fr.bp, 6000) * g);
  }
}

// A sine falling from 240 to 180 Hz gives the drum body, which dies away faster than the noise on
// top.
void playSnare(Bus &b, const Ev &e, uint32_t seed)
{
  long p0 = beatSample(e.beat), n = samplesOf(0.3);
  Noise nz(seed);
  Svf f;
  Sine s;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    float body = s.tick(180 + 60 * exp(-t / 0.02)) * (float)exp(-t / 0.06);
    f.tick(nz.next(), 2800, 0.7);
    float noise = (f.bp + 0.3f * f.lp) * (float)exp(-t / 0.11);
    float att = t < 0.001 ? (float)(t / 0.001) : 1.0f;
    float x = (0.6f * body + 0.9f * noise) * att * e.vel * tailFade(i, n);
    b.add(p0 + i, x, x);
  }
}

void playHat(Bus &b, const Ev &e, uint32_t seed, double decay)
{
  // Six decay times bring the level down to about 0.25 percent, so this sound ends without a
  // separate fade.
  long p0 = beatSample(e.beat), n = samplesOf(decay * 6);
  Noise nz(seed);
  Svf hp, lp;
  float pan = e.a;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    hp.tick(nz.next(), 7200, 0.8);
    // Low-passing the high-passed noise leaves a band between roughly 7 and 10.5 kHz.
    lp.tick(hp.hp, 10500, 0.6);
    float env = (float)exp(-t / decay) * (t < 0.0008 ? (float)(t / 0.0008) : 1.0f);
    float x = lp.lp * env * e.vel;
    // Pan runs from -1 to 1: at 0 both sides get x, at 1 the left gets nothing and the right 2x.
    b.add(p0 + i, x * (1 - pan) * 0.5f * 2, x * (1 + pan) * 0.5f * 2);
  }
}

void playCrash(Bus &b, const Ev &e, uint32_t seed)
{
  long p0 = beatSample(e.beat), n = samplesOf(3.2);
  Noise nl(seed), nr(seed + 77);
  Svf hl, hr, ll, lr;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    // The cutoff falls from 9000 towards 3000 Hz, so the crash darkens as it rings.
    double cut = 3000 + 6000 * exp(-t / 0.5);
    hl.tick(nl.next(), 500, 0.7);
    hr.tick(nr.next(), 500, 0.7);
    ll.tick(hl.hp, cut, 0.7);
    lr.tick(hr.hp, cut, 0.7);
    float env = (float)(exp(-t / 0.9) * (t < 0.002 ? t / 0.002 : 1.0)) * tailFade(i, n);
    b.add(p0 + i, ll.lp * env * e.vel, lr.lp * env * e.vel);
  }
}

void playImpact(Bus &b, const Ev &e, uint32_t seed)
{
  long p0 = beatSample(e.beat), n = samplesOf(3.0);
  Noise nz(seed);
  Svf lp;
  double phase = 0;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    double hz = 38 + 90 * exp(-t / 0.07);
    float boom = (float)(sin(phase) * exp(-t / 0.8) * (t < 0.002 ? t / 0.002 : 1.0));
    phase += TAU * hz / SR;
    lp.tick(nz.next(), 200 + 2500 * exp(-t / 0.15), 0.8);
    float thump = lp.lp * (float)exp(-t / 0.35);
    float x = (0.9f * boom + 0.6f * thump) * e.vel * tailFade(i, n);
    b.add(p0 + i, x, x);
  }
  // Works on a copy so the crash can be quieter than the boom. The shifted seed gives it noise
  // different from the thump's.
  Ev c = e;
  c.vel = e.vel * 0.8f;
  playCrash(b, c, seed + 5);
}

void playRiser(Bus &b, const Ev &e, uint32_t seed)
{
  // The length is the difference of two beat positions, so the sound stops exactly where the end
  // beat falls. With a length of zero the loop never runs and nothing is divided by n.
  long p0 = beatSample(e.beat), n = beatSample(e.beat + e.len) - p0;
  Noise nl(seed), nr(seed + 3);
  Svf fl, fr;
  Saw s1, s2;
  for (long i = 0; i < n; i++) {
    double x = (double)i / n;
    // Sweeps from a to b, slowly at first; a must not be zero. From 100 to 1600 Hz, the halfway
    // point is only at 200 Hz.
    double hz = e.a * pow(e.b / e.a, x * x);
    fl.tick(nl.next(), hz, 2.5);
    fr.tick(nr.next(), hz * 1.03, 2.5);
    // A quiet tone that climbs two octaves gives the noise a pitch.
    double tone = midiHz(e.note + 24 * x * x);
    float t = 0.05f * (s1.tick(tone) + s2.tick(tone * 1.006)) * (float)x;
    float env = (float)(x * x) * e.vel;
    // The riser is loudest at its end, so it needs this short fade to stop without a click.
    float fade = i > n - 220 ? (float)(n - i) / 220.0f : 1.0f;
    b.add(p0 + i, (fl.bp * env + t * env) * fade, (fr.bp * env + t * env) * fade);
  }
}

void playDowner(Bus &b, const Ev &e, uint32_t seed)
{
  long p0 = beatSample(e.beat), n = beatSample(e.beat + e.len) - p0;
  Noise nl(seed), nr(seed + 9);
  Svf fl, fr;
  for (long i = 0; i < n; i++) {
    double x = (double)i / n;
    // An exponential fall from 5000 to 150 Hz, passing about 866 Hz halfway.
    double hz = 5000 * pow(150.0 / 5000.0, x);
    fl.tick(nl.next(), hz, 1.5);
    fr.tick(nr.next(), hz * 1.05, 1.5);
    // The level reaches nearly zero by itself at the end, so only the start needs a ramp.
    float env = (float)((1 - x) * (1 - x)) * e.vel * (i < 200 ? i / 200.0f : 1.0f);
    b.add(p0 + i, fl.bp * env, fr.bp * env);
  }
}

void playBass(Bus &b, const Ev &e)
{
  // The extra 50 ms leaves room for the release after the note's own length.
  long p0 = beatSample(e.beat), len = beatSample(e.beat + e.len) - p0, n = len + samplesOf(0.05);
  Saw saw;
  Square sq;
  Sine sub;
  Svf f;
  double hz = midiHz(e.note);
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    float amp = adsr(t, (double)len / SR, 0.003, 0.12, 0.75, 0.012);
    // Saw and square are detuned in opposite directions for movement, while the sub sine stays on
    // pitch and bypasses the filter.
    float raw = 0.55f * saw.tick(hz * 1.003) + 0.45f * sq.tick(hz * 0.997, 0.5);
    f.tick(raw, e.a + e.b * exp(-t / 0.07), 1.3);
    float x = (0.55f * f.lp + 0.6f * sub.tick(hz)) * amp * e.vel * tailFade(i, n);
    b.add(p0 + i, x, x);
  }
}

void playPad(Bus &b, const Chord &c)
{
  long p0 = beatSample(c.beat), len = beatSample(c.beat + c.len) - p0, n = len + samplesOf(1.5);
  static const double detune[6] = {-0.16, -0.09, -0.03, 0.04, 0.1, 0.17};
  // Dividing by the number of notes keeps large chords from getting louder than small ones.
  float norm = 1.0f / (float)c.n;
  for (int k = 0; k < c.n; k++) {
    Saw osc[6];
    // Spread starting phases keep the saws from jumping together. Only the fraction is kept, 1.85
    // becoming 0.85, because an oscillator subtracts at most one cycle per tick.
    for (int v = 0; v < 6; v++) osc[v].phase = (v * 0.37 + k * 0.21) - floor(v * 0.37 + k * 0.21);
    Svf fl, fr;
    double hz[6];
    for (int v = 0; v < 6; v++) hz[v] = midiHz(c.notes[k] + detune[v]);
    for (long i = 0; i < n; i++) {
      // During the release x stays at 1, which holds the filter sweep at its end value.
      double t = (double)i / SR, x = i < len ? (double)i / len : 1.0;
      float amp = adsr(t, (double)len / SR, c.attack, 1.0, 1.0, 0.5);
      float l = 0, r = 0;
      for (int v = 0; v < 6; v++) {
        float s = osc[v].tick(hz[v]);
        // Even voices go left and odd ones right, so each side gets its own set of detunings.
        if (v & 1) r += s; else l += s;
      }
      // The slow 15 percent wobble is offset by k, so the notes of a chord don't move in step.
      double cut = (c.cut0 + (c.cut1 - c.cut0) * x) * (1 + 0.15 * sin(TAU * 0.3 * t + k));
      fl.tick(l, cut, 0.9);
      fr.tick(r, cut * 1.02, 0.9);
      float g = amp * c.vel * norm * 0.33f * tailFade(i, n);
      b.add(p0 + i, fl.lp * g, fr.lp * g);
    }
  }
}

void playPluck(Bus &b, const Ev &e)
{
  long p0 = beatSample(e.beat), n = samplesOf(0.5);
  Saw s1;
  Square s2;
  Svf f;
  double hz = midiHz(e.note);
  // A b of 0 gives both sides full level once doubled below; 1 is fully right and -1 fully left.
  float pl = (1 - e.b) * 0.5f, pr = (1 + e.b) * 0.5f;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    float raw = 0.6f * s1.tick(hz) + 0.4f * s2.tick(hz * 1.004, 0.3);
    f.tick(raw, 250 + e.a * exp(-t / 0.07), 2.0);
    float amp = (float)(exp(-t / 0.14) * (t < 0.002 ? t / 0.002 : 1.0));
    if (i > n - 200) amp *= (float)(n - i) / 200.0f;
    float x = f.lp * amp * e.vel;
    b.add(p0 + i, x * pl * 2, x * pr * 2);
  }
}

// Start, level and brightness come from the event, but the pitches come from the chord, played an
// octave up. Its own beat and length are ignored.
void playStab(Bus &b, const Ev &e, const Chord &c)
{
  long p0 = beatSample(e.beat), n = samplesOf(0.35);
  for (int k = 0; k < c.n; k++) {
    Saw s1, s2;
    // Starting half a cycle apart keeps the left and right saws from lining up at the attack.
    s2.phase = 0.5;
    Svf fl, fr;
    double hz = midiHz(c.notes[k] + 12);
    for (long i = 0; i < n; i++) {
      double t = (double)i / SR;
      float a = s1.tick(hz * 0.997), bb = s2.tick(hz * 1.003);
      double cut = 300 + e.a * exp(-t / 0.06);
      fl.tick(a, cut, 1.2);
      fr.tick(bb, cut, 1.2);
      float amp = (float)(exp(-t / 0.09) * (t < 0.002 ? t / 0.002 : 1.0)) * e.vel / c.n;
      if (i > n - 200) amp *= (float)(n - i) / 200.0f;
      b.add(p0 + i, fl.lp * amp, fr.lp * amp);
    }
  }
}

void playLead(Bus &b, const Ev &e)
{
  long p0 = beatSample(e.beat), len = beatSample(e.beat + e.len) - p0, n = len + samplesOf(0.4);
  static const double detune[5] = {-0.14, -0.06, 0.0, 0.07, 0.15};
  // Left share of each voice, with the rest going right. The shares sum to 2.5 of 5, which keeps
  // the lead centred.
  static const float panL[5] = {0.9f, 0.3f, 0.5f, 0.7f, 0.1f};
  Saw osc[5];
  Square sub;
  Svf fl, fr;
  for (int v = 0; v < 5; v++) osc[v].phase = v * 0.19;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    // Vibrato waits a quarter second, then deepens over a third of a second to 0.12 semitones, so
    // short notes stay steady.
    double vib = t > 0.25 ? 0.12 * sin(TAU * 5.5 * (t - 0.25)) * fmin(1.0, (t - 0.25) * 3) : 0.0;
    float l = 0, r = 0;
    for (int v = 0; v < 5; v++) {
      float s = osc[v].tick(midiHz(e.note + detune[v] + vib));
      l += s * panL[v];
      r += s * (1 - panL[v]);
    }
    float s = 0.5f * sub.tick(midiHz(e.note - 12 + vib), 0.5);
    l += s;
    r += s;
    double cut = e.a * (0.7 + 0.5 * exp(-t / 0.15));
    fl.tick(l, cut, 0.8);
    fr.tick(r, cut, 0.8);
    float amp = adsr(t, (double)len / SR, 0.006, 0.35, 0.75, 0.09) * e.vel * 0.3f * tailFade(i, n);
    b.add(p0 + i, fl.lp * amp, fr.lp * amp);
  }
}

// Frequency modulation: a sine at twice the pitch bends the phase of two carriers, one at the
// pitch and one an octave above.
void playBell(Bus &b, const Ev &e)
{
  long p0 = beatSample(e.beat), n = samplesOf(2.5);
  double hz = midiHz(e.note);
  double pc = 0, pm = 0, pc2 = 0;
  for (long i = 0; i < n; i++) {
    double t = (double)i / SR;
    // The modulation depth falls from 2a towards 0.4a, so the strike is bright and the ring purer.
    double index = e.a * (0.4 + 1.6 * exp(-t / 0.2));
    double mod = sin(pm) * index;
    float x = (float)(sin(pc + mod) * exp(-t / 0.9) + 0.25 * sin(pc2 + 0.5 * mod) * exp(-t / 0.35));
    pc += TAU * hz / SR;
    pc2 += TAU * hz * 2 / SR;
    pm += TAU * hz * 2.0 / SR;
    float amp = (t < 0.003 ? (float)(t / 0.003) : 1.0f) * e.vel * 0.4f;
    // About 6 percent of the main tone is still sounding at 2.5 s, so it is faded out.
    if (i > n - 400) amp *= (float)(n - i) / 400.0f;
    b.add(p0 + i, x * amp, x * amp);
  }
}
