// The range-ANS coder of the packed music tables: a 32-bit state kept in
// [RANS_LOW, 2^32), 16-bit words moved at most one per step (so the refill
// needs no loop and no branch), symbol frequencies out of PACK_SCALE, and
// raw bits as symbols of frequency 1. The encoder runs backwards over the
// steps and its words are reversed, so the decoder reads forwards; the
// decoder must end in the encoder's starting state having read every word,
// which catches a damaged stream.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>
#include "tables_pack.h"

constexpr uint32_t RANS_LOW = 1u << 16;
constexpr int RANS_MAX_RAW_BITS = 16;
constexpr int RANS_STATES = 2; // values of even and odd columns
static_assert(PACK_ZIGZAG_BITS - 2 <= RANS_MAX_RAW_BITS, "a residual's raw bits are one step");

// The words, shared by the states.
struct RansIn {
  const unsigned char *p, *end;
  uint32_t short_; // non-zero once a refill found no word left
};

// Every step takes at most one word: a stretch of n steps can go without
// bounds checks when 2 n bytes are left.
inline bool ransRoomFor(const RansIn *in, int steps) { return in->end - in->p >= 2 * (ptrdiff_t)steps; }

// One refill of state x, taken only when it has fallen below RANS_LOW.
// Arithmetic rather than a branch: a refill follows about every other
// step, which no branch predictor guesses. Checked, past the end it reads
// zeros and remembers that the stream was too short; unchecked, the caller
// has made sure of the room (ransRoomFor).
template <bool Checked>
inline uint32_t ransFill(RansIn *in, uint32_t x)
{
  uint32_t need = x < RANS_LOW;
  const unsigned char *src = in->p;
  uint32_t advance = need;
  if (Checked) {
    static const unsigned char none[2] = {0, 0};
    uint32_t have = in->end - in->p >= 2;
    src = have ? in->p : none;
    advance = need & have;
    in->short_ |= need & (have ^ 1);
  }
  uint32_t word = (uint32_t)src[0] << 8 | src[1];
  in->p += 2 * advance;
  return (x << (16 * need)) | (word & (0u - need));
}

inline RansIn ransStart(const unsigned char *p, const unsigned char *end, uint32_t *states)
{
  RansIn in = {p, end, 0};
  for (int k = 0; k < RANS_STATES; k++) {
    states[k] = RANS_LOW;
    if (in.end - in.p < 4) {
      in.short_ = 1;
      continue;
    }
    states[k] = (uint32_t)in.p[0] << 24 | (uint32_t)in.p[1] << 16 | (uint32_t)in.p[2] << 8 | in.p[3];
    in.p += 4;
    if (states[k] < RANS_LOW) in.short_ = 1;
  }
  return in;
}

inline uint32_t ransSlot(uint32_t x) { return x & (PACK_SCALE - 1); }

// After a symbol of frequency freq whose slot lies offset above its start.
template <bool Checked>
inline uint32_t ransAdvance(RansIn *in, uint32_t x, uint32_t freq, uint32_t offset)
{
  return ransFill<Checked>(in, freq * (x >> PACK_SCALE_BITS) + offset);
}

// n raw bits, 0 to RANS_MAX_RAW_BITS, into *value.
template <bool Checked>
inline uint32_t ransBits(RansIn *in, uint32_t x, int n, uint32_t *value)
{
  *value = x & ((1u << n) - 1);
  return ransFill<Checked>(in, x >> n);
}

inline bool ransFinish(const RansIn *in, const uint32_t *states)
{
  for (int k = 0; k < RANS_STATES; k++)
    if (states[k] != RANS_LOW) return false;
  return !in->short_ && in->p == in->end;
}

// The encoder: put the steps in decoding order, each on one of
// RANS_STATES states (the decoder runs them side by side), then finish.
struct RansOut {
  struct Op {
    uint32_t start, freq; // freq 0: raw bits, start holds them
    int bits, state;
  };
  std::vector<Op> ops;
  void symbol(int state, uint32_t start, uint32_t freq) { ops.push_back({start, freq, PACK_SCALE_BITS, state}); }
  void raw(int state, uint32_t value, int bits) { ops.push_back({value, 0, bits, state}); }
  // The stream, to be read from its first byte: the states' starting
  // values, then the words.
  std::vector<unsigned char> finish() const
  {
    std::vector<uint16_t> words;
    uint32_t states[RANS_STATES];
    for (uint32_t &x : states) x = RANS_LOW;
    for (size_t k = ops.size(); k-- > 0;) {
      const Op &op = ops[k];
      uint32_t &x = states[op.state];
      uint32_t freq = op.freq ? op.freq : 1;
      uint64_t top = ((uint64_t)(RANS_LOW >> op.bits) << 16) * freq;
      if (x >= top) {
        words.push_back((uint16_t)x);
        x >>= 16;
      }
      if (op.freq)
        x = ((x / freq) << op.bits) + (x % freq) + op.start;
      else
        x = (x << op.bits) | op.start;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(words.size() * 2 + 4 * RANS_STATES);
    for (uint32_t x : states)
      for (int k = 3; k >= 0; k--) bytes.push_back((unsigned char)(x >> (8 * k)));
    for (size_t k = words.size(); k-- > 0;) {
      bytes.push_back((unsigned char)(words[k] >> 8));
      bytes.push_back((unsigned char)words[k]);
    }
    return bytes;
  }
};
