// The score as the sequencer sees it: one event list per instrument, all
// times in beats (tempo.h; beat 0 on sample 0).
#pragma once
#include <vector>
#include "dsp.h"
#include "tempo.h"   // BEAT_SAMPLES, BEATS_PER_UNIT

constexpr double SONG_SECONDS = 216;

inline long beatSample(double beat) { return (long)llround(beat * BEAT_SAMPLES); }

// One note or hit. vel is the loudness; a and b are the instrument's own
// two parameters (cutoff, brightness, pan ...), documented at each list.
struct Ev {
  double beat, len;
  int note;
  float vel, a, b;
};

struct Chord {
  double beat, len;
  int notes[6];
  int n;
  float vel, cut0, cut1, attack;
};

struct Score {
  std::vector<Ev> kick;    // a: brightness 0..1
  std::vector<Ev> clap, snare, hat, openHat, ride;
  std::vector<Ev> crash, impact;
  std::vector<Ev> riser;   // len: duration; a: start Hz, b: end Hz
  std::vector<Ev> downer;  // noise sweep down after a hit
  std::vector<Ev> bass;    // a: filter cutoff Hz, b: envelope amount Hz
  std::vector<Chord> pad;
  std::vector<Ev> arp;     // a: filter envelope Hz, b: pan -1..1
  std::vector<Ev> stab;    // note: chord index into stabChords; a: cutoff
  std::vector<Chord> stabChords;
  std::vector<Ev> lead;    // a: cutoff Hz
  std::vector<Ev> bell;    // FM bell: a: brightness
  std::vector<Ev> pump;    // sidechain duck points: vel = depth
};

void writeScore(Score &s);

// Instruments: each renders one event into a bus.
void playKick(Bus &b, const Ev &e);
void playClap(Bus &b, const Ev &e, uint32_t seed);
void playSnare(Bus &b, const Ev &e, uint32_t seed);
void playHat(Bus &b, const Ev &e, uint32_t seed, double decay);
void playCrash(Bus &b, const Ev &e, uint32_t seed);
void playImpact(Bus &b, const Ev &e, uint32_t seed);
void playRiser(Bus &b, const Ev &e, uint32_t seed);
void playDowner(Bus &b, const Ev &e, uint32_t seed);
void playBass(Bus &b, const Ev &e);
void playPad(Bus &b, const Chord &c);
void playPluck(Bus &b, const Ev &e);
void playStab(Bus &b, const Ev &e, const Chord &c);
void playLead(Bus &b, const Ev &e);
void playBell(Bus &b, const Ev &e);

// Whole-song rendering and the master chain.
struct Master {
  double lufs, peakDb;
  float gain;
};
Bus renderSong(const Score &s);
Master masterSong(Bus &mix, double targetLufs, float ceilingDb);
double integratedLufs(const Bus &b);
