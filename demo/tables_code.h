// What the packer and the expander of the music tables agree on: how a
// value is predicted, the context its residual is coded in, the residual's
// symbol and the symbols' codes.
#pragma once
#include <stdint.h>
#include "tables_pack.h"

// A value is predicted as its left neighbour L plus a weighted sum of the
// value above (previous frame) and the one above-left; w in 1/256 units.
// The offset does not depend on the frame being decoded, so a whole
// frame's offsets come first and its values are then a running sum.
// Neighbours outside the table are 0.
inline int32_t predictionOffset(int32_t wU, int32_t wUL, int32_t U, int32_t UL)
{
  // |sum| < 2 * PACK_WEIGHT_LIMIT * PACK_QMAX < 2^28: the bias keeps the
  // shifted number positive, so this is a rounded floor division by 256.
  int32_t sum = wU * U + wUL * UL;
  return ((sum + 128 + (1 << 28)) >> 8) - (1 << 20);
}

// The number of bits of v (0 for 0).
constexpr int bitLength(uint32_t v)
{
  int n = 0;
  for (; v; v >>= 1) n++;
  return n;
}

// The context of a residual: the half octave of U + UL (both from the
// previous frame, so a whole frame's contexts are known before it is
// decoded), sums from CONTEXT_SUMS on counting as CONTEXT_SUMS - 1; the
// last of the count contexts takes everything above it. The expander keeps
// contextOfSum in a table of CONTEXT_SUMS.
constexpr int CONTEXT_SUMS = 4096;

constexpr int halfOctave(uint32_t v)
{
  if (v < 2) return (int)v;
  int n = bitLength(v);
  return 2 * n - 2 + (int)((v >> (n - 2)) & 1);
}
static_assert(halfOctave(CONTEXT_SUMS - 1) < PACK_MAX_CONTEXTS, "every sum has a context");

inline uint32_t contextSum(int32_t U, int32_t UL)
{
  uint32_t v = (uint32_t)(U + UL);
  return v < (uint32_t)CONTEXT_SUMS ? v : (uint32_t)CONTEXT_SUMS - 1;
}
inline int contextOfSum(uint32_t sum, int count)
{
  int ctx = halfOctave(sum);
  return ctx < count ? ctx : count - 1;
}
inline int contextOf(int32_t U, int32_t UL, int count) { return contextOfSum(contextSum(U, UL), count); }

// Residuals are zigzagged (0, -1, 1, -2, ... to 0, 1, 2, 3, ...). Below
// PACK_DIRECT a zigzag is its own symbol; above, a symbol stands for its
// bit length n and its second-highest bit, and the n - 2 bits below follow
// raw.
inline uint32_t zigzag(int32_t r) { return r < 0 ? 2u * (uint32_t)(-(int64_t)r) - 1u : 2u * (uint32_t)r; }
inline int32_t unzigzag(uint32_t z) { return (int32_t)((z >> 1) ^ (0u - (z & 1))); }

struct ResidualSymbol {
  int symbol;
  uint32_t raw; // the bits below the top two
  int rawBits;
};

// The first bit length above the direct symbols.
constexpr int FIRST_LENGTH = PACK_DIRECT_BITS + 1;

// z below 2^PACK_ZIGZAG_BITS.
inline ResidualSymbol residualSymbol(uint32_t z)
{
  if (z < (uint32_t)PACK_DIRECT) return {(int)z, 0, 0};
  int n = bitLength(z);
  int second = (int)((z >> (n - 2)) & 1);
  return {PACK_DIRECT + 2 * (n - FIRST_LENGTH) + second, z & ((1u << (n - 2)) - 1), n - 2};
}

// The smallest zigzag of a symbol, and how many raw bits follow it.
constexpr uint32_t symbolBase(int symbol)
{
  if (symbol < PACK_DIRECT) return (uint32_t)symbol;
  int n = FIRST_LENGTH + (symbol - PACK_DIRECT) / 2;
  return (2u | (uint32_t)((symbol - PACK_DIRECT) & 1)) << (n - 2);
}
constexpr int symbolRawBits(int symbol) { return symbol < PACK_DIRECT ? 0 : FIRST_LENGTH + (symbol - PACK_DIRECT) / 2 - 2; }

// Canonical Huffman codes from code lengths (0: the symbol has none):
// shorter codes first, equal lengths in symbol order, each code bit-reversed
// because the streams are read from the lowest bit. False when the lengths
// ask for more codes than there are.
inline bool canonicalCodes(const uint8_t *lengths, uint16_t *codes)
{
  int perLength[PACK_MAX_CODE_BITS + 1] = {};
  for (int s = 0; s < PACK_SYMBOLS; s++) {
    if (lengths[s] > PACK_MAX_CODE_BITS) return false;
    perLength[lengths[s]]++;
  }
  uint32_t next[PACK_MAX_CODE_BITS + 1] = {}, code = 0;
  for (int n = 1; n <= PACK_MAX_CODE_BITS; n++) {
    code = (code + (uint32_t)perLength[n - 1] * (n > 1)) << 1;
    next[n] = code;
    if (code + (uint32_t)perLength[n] > (1u << n)) return false;
  }
  for (int s = 0; s < PACK_SYMBOLS; s++) {
    int n = lengths[s];
    if (!n) continue;
    uint32_t c = next[n]++, reversed = 0;
    for (int k = 0; k < n; k++) reversed |= ((c >> k) & 1) << (n - 1 - k);
    codes[s] = (uint16_t)reversed;
  }
  return true;
}
