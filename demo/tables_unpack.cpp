// Expanding the music tables' compact form (tables_pack.h). Every read goes
// through a cursor that knows the blob's end, the stream's through the rANS
// reader that knows the stream's; any inconsistency refuses the blob.
#include <stdlib.h>
#include <string.h>
#include "tables_code.h"
#include "tables_pack.h"
#include "tables_rans.h"

// Adler-32 (as zlib has it): two running sums, reduced once a block.
uint32_t packChecksum(const unsigned char *data, size_t size)
{
  const uint32_t MOD = 65521;
  const size_t BLOCK = 5552; // the most bytes before the sums could overflow
  uint32_t a = 1, b = 0;
  while (size > 0) {
    size_t n = size < BLOCK ? size : BLOCK;
    size -= n;
    for (size_t i = 0; i < n; i++) {
      a += data[i];
      b += a;
    }
    data += n;
    a %= MOD;
    b %= MOD;
  }
  return b << 16 | a;
}

namespace {

struct Cursor {
  const unsigned char *p, *end;
  bool ok;
};

bool take(Cursor *c, size_t n)
{
  if (!c->ok || (size_t)(c->end - c->p) < n) {
    c->ok = false;
    return false;
  }
  return true;
}

uint32_t u32(Cursor *c)
{
  if (!take(c, 4)) return 0;
  uint32_t v = (uint32_t)c->p[0] | (uint32_t)c->p[1] << 8 | (uint32_t)c->p[2] << 16 | (uint32_t)c->p[3] << 24;
  c->p += 4;
  return v;
}

uint16_t u16(Cursor *c)
{
  if (!take(c, 2)) return 0;
  uint16_t v = (uint16_t)(c->p[0] | c->p[1] << 8);
  c->p += 2;
  return v;
}

float f32(Cursor *c)
{
  uint32_t bits = u32(c);
  float v;
  memcpy(&v, &bits, 4);
  return v;
}

// A slot of a context: its symbol and the slot's offset from the symbol's
// first slot, in 16 bits, so the tables of all contexts stay near.
constexpr int SYMBOL_SHIFT = PACK_SCALE_BITS;
static_assert(PACK_SYMBOLS < 1 << (16 - PACK_SCALE_BITS), "symbols fit their bits");
// The symbol of every slot of a context that was never used: its residual
// is far beyond any value, so decoding it is refused as out of range.
constexpr int NO_SYMBOL = PACK_SYMBOLS;

struct Scratch {
  int contexts;
  uint8_t context[CONTEXT_SUMS]; // contextOfSum of every sum
  uint16_t slots[PACK_MAX_CONTEXTS][PACK_SCALE];
  uint16_t freq[PACK_MAX_CONTEXTS][PACK_SYMBOLS + 1];
  int16_t taps[PACK_MAX_WIDTH][PACK_TAPS]; // per column
  int32_t residual[PACK_MAX_WIDTH];
  // The previous frame's values and this one's, behind two zeros that
  // stand for the neighbours left of the first column.
  int32_t rows[2][PACK_MAX_WIDTH + 2];
};

const char *readContexts(Cursor *c, Scratch *m)
{
  uint32_t count = u32(c);
  if (!c->ok) return "cut short";
  if (count < 1 || count > (uint32_t)PACK_MAX_CONTEXTS) return "bad context count";
  m->contexts = (int)count;
  for (int v = 0; v < CONTEXT_SUMS; v++) m->context[v] = (uint8_t)contextOfSum((uint32_t)v, m->contexts);
  for (int k = 0; k < m->contexts; k++) {
    uint16_t *freq = m->freq[k];
    uint32_t sum = 0;
    for (int s = 0; s < PACK_SYMBOLS; s++) {
      freq[s] = u16(c);
      sum += freq[s];
    }
    freq[NO_SYMBOL] = 1;
    if (!c->ok) return "cut short";
    if (sum != PACK_SCALE && sum != 0) return "bad symbol frequencies";
    uint16_t *slot = m->slots[k];
    if (sum == 0) {
      for (int i = 0; i < PACK_SCALE; i++) slot[i] = (uint16_t)(NO_SYMBOL << SYMBOL_SHIFT);
      continue;
    }
    int at = 0;
    for (int s = 0; s < PACK_SYMBOLS; s++)
      for (int i = 0; i < freq[s]; i++) slot[at++] = (uint16_t)(s << SYMBOL_SHIFT | i);
  }
  return nullptr;
}

struct SymbolCodes {
  uint32_t base[PACK_SYMBOLS + 1];
  int rawBits[PACK_SYMBOLS + 1];
};

constexpr SymbolCodes symbolCodes()
{
  SymbolCodes codes{};
  for (int s = 0; s < PACK_SYMBOLS; s++) {
    codes.base[s] = symbolBase(s);
    codes.rawBits[s] = symbolRawBits(s);
  }
  codes.base[NO_SYMBOL] = 1u << 30;
  codes.rawBits[NO_SYMBOL] = 0;
  return codes;
}
constexpr SymbolCodes CODES = symbolCodes();

// One residual from state x in context k; returns the state after it.
template <bool Checked>
inline uint32_t decodeResidual(const Scratch *m, int k, RansIn *in, uint32_t x, int32_t *residual)
{
  uint32_t e = m->slots[k][ransSlot(x)];
  uint32_t s = e >> SYMBOL_SHIFT;
  x = ransAdvance<Checked>(in, x, m->freq[k][s], e & (PACK_SCALE - 1));
  uint32_t raw = 0;
  if (s >= (uint32_t)PACK_DIRECT) x = ransBits<Checked>(in, x, CODES.rawBits[s], &raw);
  *residual = unzigzag(CODES.base[s] + raw);
  return x;
}

// A frame's residuals into m->residual; their contexts come from the
// previous frame, so the two states (even and odd columns) run side by side.
template <bool Checked>
inline void decodeFrame(Scratch *m, const int32_t *up, int width, RansIn *in, uint32_t *x)
{
  uint32_t x0 = x[0], x1 = x[1];
  int i = 0;
  for (; i + 1 < width; i += 2) {
    x0 = decodeResidual<Checked>(m, m->context[contextSum(up[i], up[i - 1])], in, x0, &m->residual[i]);
    x1 = decodeResidual<Checked>(m, m->context[contextSum(up[i + 1], up[i])], in, x1, &m->residual[i + 1]);
  }
  if (i < width) x0 = decodeResidual<Checked>(m, m->context[contextSum(up[i], up[i - 1])], in, x0, &m->residual[i]);
  x[0] = x0;
  x[1] = x1;
}

const char *unpackTable(Cursor *c, UnpackTarget out, Scratch *m)
{
  uint32_t frames = u32(c), width = u32(c);
  float step = f32(c);
  uint32_t groupWidth = u32(c);
  if (!c->ok) return "cut short";
  if ((int64_t)frames != out.frames || (int64_t)width != out.width) return "shape differs from the program's";
  if (width < 1 || width > (uint32_t)PACK_MAX_WIDTH) return "bad width";
  if (!(step > 0.0f) || !(step < 1e30f)) return "bad step";
  if (groupWidth < 1 || groupWidth > width) return "bad group width";
  const int w = (int)width, groups = (int)((width + groupWidth - 1) / groupWidth);
  for (int g = 0; g < groups; g++) {
    int16_t taps[PACK_TAPS];
    for (int k = 0; k < PACK_TAPS; k++) {
      taps[k] = (int16_t)u16(c);
      if (taps[k] > PACK_WEIGHT_LIMIT || taps[k] < -PACK_WEIGHT_LIMIT) return "bad predictor";
    }
    for (int i = g * (int)groupWidth; i < w && i < (g + 1) * (int)groupWidth; i++) memcpy(m->taps[i], taps, sizeof taps);
  }
  if (!c->ok) return "cut short";
  const char *why = readContexts(c, m);
  if (why) return why;
  uint32_t streamBytes = u32(c);
  if (!c->ok || !take(c, streamBytes)) return "cut short";
  uint32_t x[RANS_STATES];
  RansIn in = ransStart(c->p, c->p + streamBytes, x);
  c->p += streamBytes;

  memset(m->rows, 0, sizeof m->rows);
  for (uint32_t f = 0; f < frames; f++) {
    const int32_t *up = m->rows[f & 1] + 2;
    int32_t *row = m->rows[(f + 1) & 1] + 2;
    // Two steps a value at most: with room for them, no bounds checks.
    if (ransRoomFor(&in, 2 * w))
      decodeFrame<false>(m, up, w, &in, x);
    else
      decodeFrame<true>(m, up, w, &in, x);
    if (in.short_) return "stream cut short";
    // Then the values: the left neighbour plus an offset plus the residual.
    int32_t L = 0, LL = 0;
    for (int i = 0; i < w; i++) {
      int32_t q = L + predictionOffset(m->taps[i], LL, up[i], up[i - 1]) + m->residual[i];
      if (q < 0 || q > PACK_QMAX) return "value out of range";
      row[i] = q;
      LL = L;
      L = q;
    }
    float *dst = out.values + (size_t)f * width;
    for (int i = 0; i < w; i++) dst[i] = (float)row[i] * step;
  }
  if (!ransFinish(&in, x)) return "stream damaged";
  return nullptr;
}

} // namespace

const char *unpackMusicTables(const unsigned char *blob, size_t size, UnpackTarget spectrum, UnpackTarget bands,
                              float *weights, int weightCount)
{
  if (!blob || size < (size_t)PACK_HEADER_BYTES) return "cut short";
  Cursor c = {blob, blob + size, true};
  if (memcmp(blob, "QZMT", 4) != 0) return "not music tables";
  c.p += 4;
  if (u32(&c) != PACK_VERSION) return "unknown version";
  if (u32(&c) != size) return "size differs from the blob's";
  uint32_t sum = u32(&c);
  if (packChecksum(c.p, size - PACK_HEADER_BYTES) != sum) return "checksum mismatch";
  Scratch *scratch = (Scratch *)malloc(sizeof(Scratch));
  if (!scratch) return "out of memory";
  const char *why = unpackTable(&c, spectrum, scratch);
  if (!why) why = unpackTable(&c, bands, scratch);
  free(scratch);
  if (why) return why;
  uint32_t count = u32(&c);
  if (!c.ok) return "cut short";
  if ((int64_t)count != weightCount) return "shape differs from the program's";
  for (int i = 0; i < weightCount; i++) weights[i] = f32(&c);
  if (!c.ok) return "cut short";
  if (c.p != c.end) return "bytes after the tables";
  return nullptr;
}
