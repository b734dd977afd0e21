// Expanding the music tables' compact form (tables_pack.h). Every read goes
// through a cursor that knows the blob's end, the streams' through readers
// that know theirs; any inconsistency refuses the blob.
#include <stdlib.h>
#include <string.h>
#include "tables_code.h"
#include "tables_pack.h"
#include "tables_bits.h"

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

// A context's decoding table: for every PACK_MAX_CODE_BITS bits ahead in
// the stream, the symbol whose code they start with and the code's length.
constexpr int CODE_SLOTS = 1 << PACK_MAX_CODE_BITS;
constexpr int LENGTH_BITS = 4;
static_assert(PACK_MAX_CODE_BITS < 1 << LENGTH_BITS, "lengths fit their bits");
// The symbol of bits that start no code (an incomplete code, or a context
// never used): its residual is far beyond any value, so decoding it is
// refused as out of range.
constexpr int NO_SYMBOL = PACK_SYMBOLS;

struct Scratch {
  int contexts;
  uint8_t contextOf[CONTEXT_SUMS]; // contextOfSum of every sum
  uint16_t slots[PACK_MAX_CONTEXTS][CODE_SLOTS];
  int32_t tapUp[PACK_MAX_WIDTH], tapUpLeft[PACK_MAX_WIDTH]; // per column
  uint8_t context[PACK_MAX_WIDTH]; // per column, from the previous frame
  int32_t offset[PACK_MAX_WIDTH];  // prediction offset plus residual, per column
  // The previous frame's values and this one's, behind a zero that stands
  // for the neighbour left of the first column.
  int32_t rows[2][PACK_MAX_WIDTH + 1];
};

const char *readContexts(Cursor *c, Scratch *m)
{
  uint32_t count = u32(c);
  if (!c->ok) return "cut short";
  if (count < 1 || count > (uint32_t)PACK_MAX_CONTEXTS) return "bad context count";
  m->contexts = (int)count;
  for (int v = 0; v < CONTEXT_SUMS; v++) m->contextOf[v] = (uint8_t)contextOfSum((uint32_t)v, m->contexts);
  for (int k = 0; k < m->contexts; k++) {
    uint8_t lengths[PACK_SYMBOLS];
    if (!take(c, PACK_SYMBOLS)) return "cut short";
    memcpy(lengths, c->p, PACK_SYMBOLS);
    c->p += PACK_SYMBOLS;
    uint16_t codes[PACK_SYMBOLS];
    if (!canonicalCodes(lengths, codes)) return "bad code lengths";
    uint16_t *slot = m->slots[k];
    for (int i = 0; i < CODE_SLOTS; i++) slot[i] = (uint16_t)(NO_SYMBOL << LENGTH_BITS);
    for (int s = 0; s < PACK_SYMBOLS; s++)
      for (int i = codes[s]; lengths[s] && i < CODE_SLOTS; i += 1 << lengths[s])
        slot[i] = (uint16_t)(s << LENGTH_BITS | lengths[s]);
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

// One residual from a stream in context k.
inline int32_t decodeResidual(const Scratch *m, int k, BitIn *in)
{
  uint32_t e = m->slots[k][bitPeek(in, PACK_MAX_CODE_BITS)];
  uint32_t s = e >> LENGTH_BITS;
  bitSkip(in, (int)(e & ((1 << LENGTH_BITS) - 1)));
  if (s < (uint32_t)PACK_DIRECT) return unzigzag(s);
  int n = CODES.rawBits[s];
  uint32_t raw = bitPeek(in, n);
  bitSkip(in, n);
  return unzigzag(CODES.base[s] + raw);
}

// A frame's residuals, each added to its prediction offset in m->offset:
// even columns from one stream, odd ones from the other, side by side. A
// refill serves two values of each stream.
template <bool Checked>
inline void decodeFrame(Scratch *m, int width, BitIn *even, BitIn *odd)
{
  int i = 0;
  for (; i + 3 < width; i += 4) {
    bitRefill<Checked>(even);
    bitRefill<Checked>(odd);
    m->offset[i] += decodeResidual(m, m->context[i], even);
    m->offset[i + 1] += decodeResidual(m, m->context[i + 1], odd);
    m->offset[i + 2] += decodeResidual(m, m->context[i + 2], even);
    m->offset[i + 3] += decodeResidual(m, m->context[i + 3], odd);
  }
  for (; i < width; i++) {
    BitIn *in = i % 2 ? odd : even;
    bitRefill<Checked>(in);
    m->offset[i] += decodeResidual(m, m->context[i], in);
  }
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
    for (int i = g * (int)groupWidth; i < w && i < (g + 1) * (int)groupWidth; i++) {
      m->tapUp[i] = taps[0];
      m->tapUpLeft[i] = taps[1];
    }
  }
  if (!c->ok) return "cut short";
  const char *why = readContexts(c, m);
  if (why) return why;
  BitIn streams[2];
  for (BitIn &in : streams) {
    uint32_t bytes = u32(c);
    if (!c->ok || !take(c, bytes)) return "cut short";
    in = bitStart(c->p, bytes);
    c->p += bytes;
  }

  memset(m->rows, 0, sizeof m->rows);
  memset(m->context, m->contextOf[0], sizeof m->context);
  const int refills = w / 4 + 2; // per stream and frame, at most
  for (uint32_t f = 0; f < frames; f++) {
    const int32_t *up = m->rows[f & 1] + 1;
    int32_t *row = m->rows[(f + 1) & 1] + 1;
    // What the previous frame gives: the offsets (its contexts came with it).
    for (int i = 0; i < w; i++) m->offset[i] = predictionOffset(m->tapUp[i], m->tapUpLeft[i], up[i], up[i - 1]);
    if (bitRoomFor(&streams[0], refills) && bitRoomFor(&streams[1], refills))
      decodeFrame<false>(m, w, &streams[0], &streams[1]);
    else
      decodeFrame<true>(m, w, &streams[0], &streams[1]);
    if (!bitWithin(&streams[0]) || !bitWithin(&streams[1])) return "stream cut short";
    // The values: a running sum, each the left neighbour plus its offset;
    // and the next frame's contexts.
    int32_t q = 0;
    for (int i = 0; i < w; i++) {
      int32_t left = q;
      q += m->offset[i];
      if (q < 0 || q > PACK_QMAX) return "value out of range";
      row[i] = q;
      m->context[i] = m->contextOf[contextSum(q, left)];
    }
    float *dst = out.values + (size_t)f * width;
    for (int i = 0; i < w; i++) dst[i] = (float)row[i] * step;
  }
  if (!bitFinished(&streams[0]) || !bitFinished(&streams[1])) return "stream damaged";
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
