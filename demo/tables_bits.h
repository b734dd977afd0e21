// The bit streams of the packed music tables: bits fill each byte from the
// lowest up. The reader keeps at least 56 bits ready after a refill, enough
// for two values (a code and its raw bits take at most VALUE_BITS), and
// consumes only what it was given: reading past the stream's end yields
// zeros, and the caller refuses a stream that consumed more than it holds.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <vector>
#include "tables_pack.h"

constexpr int VALUE_BITS = PACK_MAX_CODE_BITS + PACK_ZIGZAG_BITS - 2;
static_assert(2 * VALUE_BITS <= 56, "a refill serves two values");

struct BitIn {
  uint64_t bits;
  int count; // bits ready in bits
  const unsigned char *data;
  size_t at, size; // at runs past size when the stream is read past its end
};

inline BitIn bitStart(const unsigned char *data, size_t size) { return {0, 0, data, 0, size}; }

// Eight bytes can be read at each of the next `refills` refills.
inline bool bitRoomFor(const BitIn *in, int refills) { return in->at + 8 + 7 * (size_t)refills <= in->size; }

// Checked, a byte at a time, zeros past the end; unchecked, eight bytes at
// once (the caller has made sure of the room, bitRoomFor).
template <bool Checked>
inline void bitRefill(BitIn *in)
{
  if (Checked) {
    while (in->count <= 56) {
      uint64_t byte = in->at < in->size ? in->data[in->at] : 0;
      in->at++;
      in->bits |= byte << in->count;
      in->count += 8;
    }
    return;
  }
  uint64_t word;
  memcpy(&word, in->data + in->at, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  in->bits |= word << in->count;
  in->at += (size_t)((63 - in->count) >> 3);
  in->count |= 56;
}

inline uint32_t bitPeek(const BitIn *in, int n) { return (uint32_t)(in->bits & ((1ull << n) - 1)); }
inline void bitSkip(BitIn *in, int n)
{
  in->bits >>= n;
  in->count -= n;
}

// Bits taken from the stream so far, and whether they were all there.
inline uint64_t bitConsumed(const BitIn *in) { return (uint64_t)in->at * 8 - (uint64_t)in->count; }
inline bool bitWithin(const BitIn *in) { return bitConsumed(in) <= (uint64_t)in->size * 8; }
// The stream ends with the last value's bits, in its last byte.
inline bool bitFinished(const BitIn *in) { return bitWithin(in) && (bitConsumed(in) + 7) / 8 == in->size; }

struct BitOut {
  std::vector<unsigned char> bytes;
  uint64_t bits = 0;
  int count = 0;
  void put(uint32_t value, int n)
  {
    bits |= (uint64_t)value << count;
    count += n;
    while (count >= 8) {
      bytes.push_back((unsigned char)bits);
      bits >>= 8;
      count -= 8;
    }
  }
  std::vector<unsigned char> finish()
  {
    if (count > 0) bytes.push_back((unsigned char)bits);
    bits = 0;
    count = 0;
    return bytes;
  }
};
