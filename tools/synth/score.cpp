// The score of the quenzal soundtrack: A minor, 140 beats per minute.
// A bar is 4 beats; one demo-time unit is 4 bars, so bar = 4 * unit
// (the unit 6.5 is bar 26, 21.75 is bar 87). The section table below is
// the arrangement; the melodies and chords are written out as text.
#include <stdlib.h>
#include <string.h>
#include "song.h"

// ---- Harmony -------------------------------------------------------------

struct ChordDef {
  const char *name;
  int bass;   // root for the bass, MIDI
  int pad[4]; // close voicing around middle C
};

static const ChordDef CHORDS[] = {
    {"Am", 33, {57, 60, 64, 69}}, // A3 C4 E4 A4
    {"F", 29, {57, 60, 65, 69}},  // A3 C4 F4 A4
    {"C", 36, {55, 60, 64, 67}},  // G3 C4 E4 G4
    {"G", 31, {55, 59, 62, 67}},  // G3 B3 D4 G4
    {"Em", 28, {55, 59, 64, 67}}, // G3 B3 E4 G4
    {"Dm", 38, {57, 62, 65, 69}}, // A3 D4 F4 A4
    {"E", 28, {56, 59, 64, 68}},  // G#3 B3 E4 G#4: the dominant, pulls to Am
    {"Am9", 33, {57, 60, 64, 71}}, // A3 C4 E4 B4: the last chord
};

static const ChordDef &chordByName(const char *name, size_t len)
{
  for (const ChordDef &c : CHORDS)
    if (strlen(c.name) == len && strncmp(c.name, name, len) == 0) return c;
  return CHORDS[0];
}

// The chord of bar k (0-based) of a progression written as "Am F C G";
// the progression repeats.
static const ChordDef &chordOf(const char *prog, int k)
{
  int count = 0;
  for (const char *p = prog; *p;) {
    while (*p == ' ') p++;
    if (*p) count++;
    while (*p && *p != ' ') p++;
  }
  int want = count ? k % count : 0, i = 0;
  for (const char *p = prog; *p;) {
    while (*p == ' ') p++;
    const char *e = p;
    while (*e && *e != ' ') e++;
    if (e > p && i++ == want) return chordByName(p, (size_t)(e - p));
    p = e;
  }
  return CHORDS[0];
}

// ---- Melodies ----------------------------------------------------------
// One string per bar: note:length in 16ths, "-" rests. Every bar sums to 16.

// Theme A, over Am F C G Am F C G.
static const char *THEME_A[8] = {
    "A4:3 C5:3 E5:2 D5:4 C5:2 B4:2", "C5:3 A4:3 F4:2 A4:4 C5:4",
    "G4:3 C5:3 E5:2 G5:4 E5:2 D5:2", "D5:6 B4:2 G4:4 -:4",
    "A4:3 C5:3 E5:2 A5:4 G5:2 E5:2", "F5:3 E5:3 C5:2 A4:4 C5:4",
    "E5:3 D5:3 C5:2 G4:4 E5:2 D5:2", "D5:4 C5:2 B4:2 A4:8",
};

// Theme B, over F G Em Am F G Em Am: the answer, higher and longer notes.
static const char *THEME_B[8] = {
    "A4:4 C5:4 F5:4 E5:2 C5:2", "D5:4 B4:4 G4:4 D5:4",
    "E5:3 D5:3 B4:2 G4:4 B4:4", "A4:6 C5:2 E5:4 -:4",
    "A5:4 G5:2 F5:2 E5:4 C5:4", "D5:4 G5:4 B4:4 D5:4",
    "E5:4 G5:2 E5:2 B4:4 D5:4", "C5:4 B4:2 A4:10",
};

// The climb at the end of the breakdown, over Dm F G G E.
static const char *CLIMB[5] = {
    "F5:4 E5:4 D5:4 A4:4", "C5:4 A4:4 F5:4 E5:4", "D5:6 B4:2 G4:4 D5:4",
    "G5:4 F5:4 E5:4 D5:4", "E5:12 -:4",
};

static int parseNote(const char *p, const char **end)
{
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
  int n = base[*p - 'A'];
  p++;
  if (*p == '#') n++, p++;
  if (*p == 'b') n--, p++;
  int oct = *p++ - '0';
  *end = p;
  return 12 * (oct + 1) + n;
}

// Calls f(beat, len, note) for each note of a bar written as above.
template <class F> static void eachNote(const char *bar, double beat0, F f)
{
  int pos = 0;
  for (const char *p = bar; *p;) {
    while (*p == ' ') p++;
    if (!*p) break;
    int note = -1;
    if (*p == '-') p++;
    else note = parseNote(p, &p);
    int len = 0;
    if (*p == ':') p++;
    while (*p >= '0' && *p <= '9') len = len * 10 + (*p++ - '0');
    if (note >= 0) f(beat0 + pos / 4.0, len / 4.0, note);
    pos += len;
  }
}

// A diatonic step in A minor (for the harmony a third below): walk the
// semitones and count the notes of the scale.
static int scaleShift(int note, int steps)
{
  auto inScale = [](int n) {
    int pc = ((n % 12) + 12) % 12;
    return pc == 9 || pc == 11 || pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7;
  };
  int dir = steps < 0 ? -1 : 1;
  for (int k = 0; k < abs(steps); k++) {
    do note += dir;
    while (!inScale(note));
  }
  return note;
}

// ---- The arrangement ---------------------------------------------------

enum Melody { NONE, THEME_A_LEAD, THEME_B_LEAD, THEME_A_HARMONY, THEME_B_BELL, THEME_A_BELL, CLIMB_LEAD };

struct Section {
  int from, to;        // bars, end exclusive
  const char *chords;  // one chord per bar
  int kick;            // 0 none, 1 filtered half weight, 2 full
  int bass;            // 0 none, 1 off-beat, 2 rolling sixteenths
  int hats;            // 0 none, 1 off-beat only, 2 sixteenths, 3 sixteenths + open
  int clap, ride, stabs;
  float pad0, pad1, padCut0, padCut1; // pad level and cutoff across the section
  float arp0, arp1, arpCut0, arpCut1; // arpeggio level and brightness
  Melody melody, second;
};

static const Section SECTIONS[] = {
    // Intro 0-4.25: pads and arpeggio swell as the camera flies in.
    {0, 17, "Am F C G Am F C G Am F C G Am F C G E", 0, 0, 0, 0, 0, 0,
     0.35f, 1.0f, 380, 2600, 0.0f, 0.75f, 400, 3200, NONE, THEME_A_BELL},
    // 4.25-6.25: the beat at half weight, kick and bass behind a filter.
    {17, 25, "Am F C G", 1, 1, 1, 0, 0, 0, 0.7f, 0.75f, 1800, 2400, 0.5f, 0.6f, 2200, 3000, NONE, NONE},
    // 6.25-6.5: four beats of break on the dominant.
    {25, 26, "E", 0, 0, 0, 0, 0, 0, 0.9f, 1.0f, 2400, 3200, 0.0f, 0.0f, 0, 0, NONE, NONE},
    // 6.5-8.5: the full beat.
    {26, 34, "Am F C G", 2, 1, 3, 1, 0, 0, 0.8f, 0.8f, 2200, 2600, 0.7f, 0.7f, 3000, 3000, NONE, NONE},
    // 8.5-10.5: the lead brings in theme A.
    {34, 42, "Am F C G", 2, 1, 3, 1, 0, 0, 0.75f, 0.75f, 2200, 2400, 0.5f, 0.5f, 2500, 2500, THEME_A_LEAD, NONE},
    // 10.5-12.5: drop: rolling bass, ride, theme A again.
    {42, 50, "Am F C G", 2, 2, 3, 1, 1, 0, 0.8f, 0.8f, 2600, 2800, 0.6f, 0.6f, 3200, 3200, THEME_A_LEAD, NONE},
    // 12.5-16.5: new chords, off-beat stabs; the bell asks theme B, the lead answers.
    {50, 58, "F G Em Am", 2, 2, 3, 1, 0, 1, 0.6f, 0.6f, 2200, 2200, 0.45f, 0.45f, 2400, 2400, NONE, THEME_B_BELL},
    {58, 66, "F G Em Am", 2, 2, 3, 1, 1, 1, 0.7f, 0.7f, 2400, 2400, 0.45f, 0.45f, 2600, 2600, THEME_B_LEAD, NONE},
    // 16.5-18.5: theme A with a harmony a third below.
    {66, 74, "Am F C G", 2, 2, 3, 1, 1, 0, 0.8f, 0.8f, 2600, 3000, 0.6f, 0.7f, 3200, 3600, THEME_A_LEAD, THEME_A_HARMONY},
    // 18.5-21.75: breakdown without kick, theme B on the bell, a climb into the drop.
    {74, 78, "F G Em Am", 0, 0, 0, 0, 0, 0, 0.5f, 0.6f, 700, 1200, 0.0f, 0.0f, 0, 0, NONE, THEME_B_BELL},
    {78, 82, "F G Em Am", 0, 0, 0, 0, 0, 0, 0.65f, 0.8f, 1200, 1800, 0.2f, 0.35f, 600, 1400, NONE, THEME_B_BELL},
    {82, 87, "Dm F G G E", 0, 0, 0, 0, 0, 0, 0.85f, 1.0f, 1800, 3400, 0.3f, 0.8f, 800, 3600, CLIMB_LEAD, NONE},
    // 21.75-23.75: the big drop, everything at once.
    {87, 95, "Am F C G", 2, 2, 3, 1, 1, 1, 0.95f, 0.9f, 2800, 2800, 0.6f, 0.6f, 3400, 3400, THEME_A_LEAD, THEME_A_BELL},
    // 23.75-25.75: theme B over its own chords.
    {95, 103, "F G Em Am", 2, 2, 3, 1, 1, 1, 0.8f, 0.8f, 2800, 2800, 0.6f, 0.6f, 3400, 3400, THEME_B_LEAD, THEME_B_BELL},
    // 25.75-29.75: the last round of theme A, harmony and all.
    {103, 119, "Am F C G", 2, 2, 3, 1, 1, 0, 0.85f, 0.85f, 3000, 3000, 0.65f, 0.65f, 3600, 3600, THEME_A_LEAD, THEME_A_HARMONY},
};

static void addEv(std::vector<Ev> &list, double beat, double len, int note, float vel, float a = 0, float b = 0)
{
  list.push_back(Ev{beat, len, note, vel, a, b});
}

static void snareRoll(Score &s, double from, double to, double step, float v0, float v1)
{
  for (double b = from; b < to - 1e-9; b += step) {
    float x = (float)((b - from) / (to - from));
    addEv(s.snare, b, 0, 0, v0 + (v1 - v0) * x);
  }
}

static void melodyLine(Score &s, Melody m, int bar, int k, float level)
{
  double b0 = bar * 4.0;
  switch (m) {
  case NONE:
    break;
  case THEME_A_LEAD:
    eachNote(THEME_A[k % 8], b0, [&](double b, double l, int n) { addEv(s.lead, b, l - 0.05, n, level, 3400); });
    break;
  case THEME_A_HARMONY:
    eachNote(THEME_A[k % 8], b0, [&](double b, double l, int n) {
      addEv(s.lead, b, l - 0.05, scaleShift(n, -2), level * 0.5f, 2600);
    });
    break;
  case THEME_B_LEAD:
    eachNote(THEME_B[k % 8], b0, [&](double b, double l, int n) { addEv(s.lead, b, l - 0.05, n, level, 3400); });
    break;
  case THEME_A_BELL:
    eachNote(THEME_A[k % 8], b0, [&](double b, double l, int n) { addEv(s.bell, b, l, n + 12, level * 0.5f, 0.7f); });
    break;
  case THEME_B_BELL:
    eachNote(THEME_B[k % 8], b0, [&](double b, double l, int n) { addEv(s.bell, b, l, n, level, 1.2f); });
    break;
  case CLIMB_LEAD:
    eachNote(CLIMB[k % 5], b0, [&](double b, double l, int n) { addEv(s.lead, b, l - 0.05, n, level * 0.8f, 1500 + 500 * k); });
    break;
  }
}

static void playSection(Score &s, const Section &sec)
{
  int bars = sec.to - sec.from;
  for (int k = 0; k < bars; k++) {
    int bar = sec.from + k;
    double b0 = bar * 4.0, x = bars > 1 ? (double)k / (bars - 1) : 0.0;
    const ChordDef &ch = chordOf(sec.chords, k);

    Chord pad{b0, 4.0, {0}, 4, 0, 0, 0, 0.02f};
    memcpy(pad.notes, ch.pad, sizeof(ch.pad));
    pad.vel = (float)(sec.pad0 + (sec.pad1 - sec.pad0) * x);
    pad.cut0 = (float)(sec.padCut0 + (sec.padCut1 - sec.padCut0) * x);
    pad.cut1 = (float)(sec.padCut0 + (sec.padCut1 - sec.padCut0) * fmin(1.0, x + 1.0 / bars));
    if (bar == 0) pad.attack = 2.5f;
    s.pad.push_back(pad);

    // Arpeggio: sixteenths over the chord, an octave up, in a rocking order.
    float arp = (float)(sec.arp0 + (sec.arp1 - sec.arp0) * x);
    if (arp > 0 && !(sec.from == 0 && bar < 4)) {
      static const int order[8] = {0, 2, 1, 3, 2, 4, 3, 1};
      int tones[5] = {ch.pad[0] + 12, ch.pad[1] + 12, ch.pad[2] + 12, ch.pad[3] + 12, ch.pad[1] + 24};
      for (int i = 0; i < 16; i++) {
        float cut = (float)(sec.arpCut0 + (sec.arpCut1 - sec.arpCut0) * (x + i / 16.0 / bars));
        float accent = (i % 4 == 0) ? 1.0f : 0.75f;
        addEv(s.arp, b0 + i * 0.25, 0.25, tones[order[i % 8]], arp * accent, cut, (i & 1) ? 0.45f : -0.45f);
      }
    }

    for (int beat = 0; beat < 4; beat++) {
      double b = b0 + beat;
      if (sec.kick == 1) {
        addEv(s.kick, b, 0, 0, 0.9f, (float)(0.08 + 0.25 * x));
        addEv(s.pump, b, 0, 0, 0.4f);
      } else if (sec.kick == 2) {
        addEv(s.kick, b, 0, 0, 1.0f, 1.0f);
        addEv(s.pump, b, 0, 0, 0.75f);
      }
      if (sec.clap && (beat == 1 || beat == 3)) addEv(s.clap, b, 0, 0, 0.8f);
      if (sec.bass == 1) {
        float cut = sec.kick == 1 ? (float)(160 + 260 * x) : 380.0f;
        float env = sec.kick == 1 ? 300.0f : 1700.0f;
        addEv(s.bass, b + 0.5, 0.42, ch.bass, 0.95f, cut, env);
      } else if (sec.bass == 2) {
        for (int q = 1; q < 4; q++) {
          int note = ch.bass + ((beat == 3 && q == 3) ? 12 : 0);
          addEv(s.bass, b + 0.25 * q, 0.2, note, q == 2 ? 0.95f : 0.8f, 330, 1500);
        }
      }
      if (sec.hats >= 1 && (sec.hats > 1 || x >= 0.5)) addEv(s.hat, b + 0.5, 0, 0, sec.hats == 1 ? 0.35f : 0.5f, 0.1f);
      if (sec.hats >= 2) {
        addEv(s.hat, b + 0.25, 0, 0, 0.22f, -0.3f);
        addEv(s.hat, b + 0.75, 0, 0, 0.25f, 0.3f);
      }
      if (sec.hats >= 3) addEv(s.openHat, b + 0.5, 0, 0, 0.3f, 0.0f);
      if (sec.ride) addEv(s.ride, b, 0, 0, 0.16f, -0.5f);
      if (sec.stabs) {
        s.stabChords.push_back(Chord{b0, 4.0, {ch.pad[0], ch.pad[1], ch.pad[2], ch.pad[3]}, 4, 1, 0, 0, 0});
        addEv(s.stab, b + 0.5, 0, (int)s.stabChords.size() - 1, 0.7f, 2600);
        if (beat == 3) addEv(s.stab, b + 0.75, 0, (int)s.stabChords.size() - 1, 0.5f, 2000);
      }
    }
    // Every eighth bar of a drum section ends with a short clap fill.
    if (sec.clap && (k % 8) == 7) snareRoll(s, b0 + 3.5, b0 + 4.0, 0.125, 0.25f, 0.55f);

    melodyLine(s, sec.melody, bar, k, 1.0f);
    if (sec.from == 0) {
      // The intro hints at theme A on the bell, from bar 8 on.
      if (bar >= 8 && bar < 16) melodyLine(s, THEME_A_BELL, bar, bar - 8, 0.6f);
    } else {
      // A theme split over two sections carries on where it stopped.
      int at = (sec.from == 78) ? k + 4 : k;
      // Under the lead the second line only colours it.
      // The breakdown's bell stays soft so the drop after it hits harder.
      float level = sec.melody != NONE ? 0.5f : (bar >= 74 && bar < 82) ? 0.6f : 0.8f;
      melodyLine(s, sec.second, bar, at, level);
    }
  }
}

// Drops the events of a list that start in [from, to).
static void clearRange(std::vector<Ev> &list, double from, double to)
{
  std::vector<Ev> keep;
  for (const Ev &e : list)
    if (e.beat < from || e.beat >= to) keep.push_back(e);
  list.swap(keep);
}

void writeScore(Score &s)
{
  for (const Section &sec : SECTIONS) playSection(s, sec);

  // 29.1875: only the kick, the lead and a roll carry on into the last hit.
  for (std::vector<Ev> *l : {&s.hat, &s.openHat, &s.ride, &s.clap, &s.stab, &s.bass, &s.arp, &s.snare})
    clearRange(*l, 467, 476);
  // The last beat before the big drop is left empty but for the riser.
  for (Chord &c : s.pad)
    if (c.beat == 344) c.len = 3;

  // Risers and hits, on the picture's flashes and shakes (beat = 16 * unit).
  addEv(s.riser, 52, 16, 57, 0.55f, 300, 6000);  // 3.25 -> 4.25
  addEv(s.impact, 68, 0, 0, 0.75f);              // 4.25: the beat enters
  addEv(s.downer, 68, 8, 0, 0.25f);
  addEv(s.riser, 100, 4, 64, 0.7f, 800, 7000);   // 6.25 -> 6.5: the break
  snareRoll(s, 100, 104, 0.25, 0.1f, 0.75f);
  addEv(s.impact, 104, 0, 0, 1.0f);              // 6.5: full beat
  addEv(s.downer, 104, 8, 0, 0.3f);
  addEv(s.crash, 136, 0, 0, 0.6f);               // 8.5: the lead
  addEv(s.riser, 160, 8, 57, 0.45f, 400, 6000);  // into 10.5
  addEv(s.impact, 168, 0, 0, 1.0f);              // 10.5: drop
  addEv(s.crash, 200, 0, 0, 0.7f);               // 12.5: stabs
  addEv(s.crash, 232, 0, 0, 0.5f);
  addEv(s.crash, 264, 0, 0, 0.7f);               // 16.5: harmony
  addEv(s.riser, 280, 16, 57, 0.5f, 300, 6000);  // into 18.5
  snareRoll(s, 292, 296, 0.25, 0.2f, 0.8f);
  addEv(s.impact, 296, 0, 0, 1.0f);              // 18.5: the last kick before the breakdown
  addEv(s.kick, 296, 0, 0, 1.0f, 1.0f);
  addEv(s.pump, 296, 0, 0, 0.75f);
  addEv(s.downer, 296, 8, 0, 0.35f);
  addEv(s.riser, 332, 16, 57, 0.75f, 250, 7000); // 20.75 -> 21.75
  snareRoll(s, 340, 344, 0.5, 0.15f, 0.45f);
  snareRoll(s, 344, 347, 0.25, 0.45f, 0.85f);
  addEv(s.impact, 348, 0, 0, 1.1f);              // 21.75: the big drop
  addEv(s.downer, 348, 8, 0, 0.35f);
  addEv(s.crash, 380, 0, 0, 0.7f);               // 23.75
  snareRoll(s, 383, 384, 0.25, 0.35f, 0.7f);     // fill into the cut at 24
  addEv(s.crash, 384, 0, 0, 0.5f);
  addEv(s.crash, 412, 0, 0, 0.7f);               // 25.75
  snareRoll(s, 447, 448, 0.25, 0.35f, 0.7f);     // fill into the cut at 28
  addEv(s.crash, 448, 0, 0, 0.5f);
  addEv(s.impact, 467, 0, 0, 0.7f);              // 29.1875: last build
  addEv(s.riser, 467, 9, 57, 0.6f, 400, 6500);
  snareRoll(s, 468, 476, 0.25, 0.2f, 0.9f);
  addEv(s.impact, 476, 0, 0, 1.1f);              // 29.75: the beat stops

  // The outro chord rings out under the last hit.
  Chord last{476, 18, {45, 57, 60, 64, 71, 0}, 5, 1.0f, 2600, 900, 0.01f};
  s.pad.push_back(last);
  addEv(s.bell, 476, 4, 69, 0.7f, 1.0f);
  addEv(s.bell, 476, 4, 81, 0.4f, 0.8f);
  addEv(s.lead, 476, 6, 69, 0.6f, 2400);
}
