// Packing the music tables into their compact form (tables_pack.h); used
// by the analyzer and the tests, never linked into the programs.
#include <math.h>
#include <string.h>
#include <algorithm>
#include "tables_code.h"
#include "tables_pack.h"
#include "tables_bits.h"

namespace {

// Turns two float tables and a weight list into one byte blob. packMusicTables reserves a header,
// has packTable append each table, adds the weights and lets packSeal fill in size and checksum.
// Inside packTable, quantise makes the values integers, fitPredictor gives each column group its
// weights, and the residuals are counted per context; codes are built from those counts, so no bit
// is written until every residual is known. A failure travels up as false with a reason, and the
// blob is emptied.
void putU32(std::vector<unsigned char> *b, uint32_t v)
{
  // Shifting instead of copying memory gives the same lowest-first byte order on every host.
  for (int k = 0; k < 4; k++) b->push_back((unsigned char)(v >> (8 * k)));
}
void putU16(std::vector<unsigned char> *b, uint16_t v)
{
  b->push_back((unsigned char)v);
  b->push_back((unsigned char)(v >> 8));
}
void putF32(std::vector<unsigned char> *b, float v)
{
  uint32_t bits;
  memcpy(&bits, &v, 4);
  putU32(b, bits);
}

// Huffman code lengths for symbol counts, none longer than
// PACK_MAX_CODE_BITS: when the tree grows too deep, the counts are evened
// out a little and the tree built again. A lone symbol gets a 1-bit code.
void codeLengths(const uint64_t *count, uint8_t *lengths)
{
  // A working copy: the evening out below changes the weights and leaves the caller's counts
  // alone.
  std::vector<uint64_t> weight(count, count + PACK_SYMBOLS);
  for (;;) {
    struct Node {
      uint64_t weight;
      int left, right; // children; -1 for a leaf
    };
    std::vector<Node> nodes;
    std::vector<int> symbolOf;
    for (int s = 0; s < PACK_SYMBOLS; s++)
      if (weight[s]) {
        // Leaves are pushed before any joined node, so a leaf's index in nodes is also its index
        // in symbolOf.
        nodes.push_back({weight[s], -1, -1});
        symbolOf.push_back(s);
      }
    for (int s = 0; s < PACK_SYMBOLS; s++) lengths[s] = 0;
    if (nodes.empty()) return;
    if (nodes.size() == 1) {
      lengths[symbolOf[0]] = 1;
      return;
    }
    // Repeatedly join the two lightest (ties by index, so it is repeatable).
    std::vector<int> open(nodes.size());
    for (size_t i = 0; i < open.size(); i++) open[i] = (int)i;
    // The standard heap puts the largest on top, so the comparison is turned round to bring up the
    // lightest, and the lower index among equals.
    auto lighter = [&](int a, int b) {
      return nodes[a].weight != nodes[b].weight ? nodes[a].weight > nodes[b].weight : a > b;
    };
    std::make_heap(open.begin(), open.end(), lighter);
    while (open.size() > 1) {
      std::pop_heap(open.begin(), open.end(), lighter);
      int a = open.back();
      open.pop_back();
      std::pop_heap(open.begin(), open.end(), lighter);
      int b = open.back();
      open.pop_back();
      nodes.push_back({nodes[a].weight + nodes[b].weight, a, b});
      open.push_back((int)nodes.size() - 1);
      std::push_heap(open.begin(), open.end(), lighter);
    }
    // Depths from the root down; the first symbolOf.size() nodes are leaves.
    std::vector<int> depth(nodes.size(), 0);
    int deepest = 0;
    // A joined node is always pushed after its two children, so counting down from the last node,
    // the root, sets each parent's depth before it is handed on.
    for (int n = (int)nodes.size() - 1; n >= (int)symbolOf.size(); n--)
      depth[nodes[n].left] = depth[nodes[n].right] = depth[n] + 1;
    for (size_t leaf = 0; leaf < symbolOf.size(); leaf++) {
      lengths[symbolOf[leaf]] = (uint8_t)depth[leaf];
      deepest = std::max(deepest, depth[leaf]);
    }
    if (deepest <= PACK_MAX_CODE_BITS) return;
    // Adding one keeps each used symbol above zero, so it cannot lose its code, while the counts
    // draw together: 1000 and 1 become 501 and 1.
    for (uint64_t &w : weight)
      if (w) w = w / 2 + 1;
  }
}

// Least-squares weights of one group's columns for what the left
// neighbour leaves to predict (tables_code.h), in 1/256 units.
void fitPredictor(const std::vector<int32_t> &q, int frames, int width, int first, int end, int16_t *taps)
{
  // The normal equations: a sums the products of the neighbours with each other, b their products
  // with the wanted value.
  double a[PACK_TAPS][PACK_TAPS] = {}, b[PACK_TAPS] = {};
  auto at = [&](int f, int i) -> double { return f < 0 || i < 0 ? 0.0 : q[(size_t)f * width + i]; };
  for (int f = 0; f < frames; f++)
    for (int i = first; i < end; i++) {
      double n[PACK_TAPS] = {at(f - 1, i), at(f - 1, i - 1)};
      // The left neighbour enters with a fixed weight of 1, so only the step from it is fitted.
      double want = at(f, i) - at(f, i - 1);
      for (int r = 0; r < PACK_TAPS; r++) {
        for (int c = 0; c < PACK_TAPS; c++) a[r][c] += n[r] * n[c];
        b[r] += n[r] * want;
      }
    }
  // A little ridge keeps silent or constant columns solvable.
  for (int r = 0; r < PACK_TAPS; r++) a[r][r] += 1e-6 * (a[r][r] + 1.0);
  // Gauss-Jordan with partial pivoting.
  for (int c = 0; c < PACK_TAPS; c++) {
    int pivot = c;
    for (int r = c + 1; r < PACK_TAPS; r++)
      if (fabs(a[r][c]) > fabs(a[pivot][c])) pivot = r;
    for (int k = 0; k < PACK_TAPS; k++) {
      double t = a[c][k];
      a[c][k] = a[pivot][k];
      a[pivot][k] = t;
    }
    double t = b[c];
    b[c] = b[pivot];
    b[pivot] = t;
    for (int r = 0; r < PACK_TAPS; r++) {
      if (r == c || a[c][c] == 0) continue;
      double m = a[r][c] / a[c][c];
      for (int k = 0; k < PACK_TAPS; k++) a[r][k] -= m * a[c][k];
      b[r] -= m * b[c];
    }
  }
  // The matrix is diagonal by now, so each weight is one division; a fitted 0.5 is stored as 128.
  for (int k = 0; k < PACK_TAPS; k++) {
    double w = a[k][k] != 0 ? b[k] / a[k][k] * 256.0 : 0.0;
    // Only NaN differs from itself; it would pass both limits below and reach lround.
    if (!(w == w)) w = 0;
    if (w > PACK_WEIGHT_LIMIT) w = PACK_WEIGHT_LIMIT;
    if (w < -PACK_WEIGHT_LIMIT) w = -PACK_WEIGHT_LIMIT;
    taps[k] = (int16_t)lround(w);
  }
}

// Rounds each value to whole steps. With spread, step 1 and three values of 0.4, the results are
// 0, 1, 0, where rounding each alone would give 0, 0, 0.
bool quantise(const PackSource &t, std::vector<int32_t> *q, const char **why)
{
  q->assign((size_t)t.frames * t.width, 0);
  for (int f = 0; f < t.frames; f++) {
    double carry = 0; // true minus expanded, so far in this frame
    for (int i = 0; i < t.width; i++) {
      float v = t.values[(size_t)f * t.width + i];
      // Written as a negated comparison so that NaN fails it too.
      if (!(v >= 0.0f) || !isfinite(v)) {
        *why = "a value is negative or not finite";
        return false;
      }
      // A carry left by rounding up can take this below zero; the value is then stored as 0 and
      // the debt passes on to the next column.
      double want = (double)v + (t.spread ? carry : 0.0);
      double n = floor((want > 0 ? want : 0.0) / t.step + 0.5);
      if (n > PACK_QMAX) {
        *why = "a value is too large for the step";
        return false;
      }
      int32_t k = (int32_t)n;
      (*q)[(size_t)f * t.width + i] = k;
      carry = want - (double)((float)k * t.step); // what the decoder makes of it
    }
  }
  return true;
}

bool packTable(const PackSource &t, std::vector<unsigned char> *out, const char **why)
{
  if (t.frames < 1 || t.width < 1 || t.width > PACK_MAX_WIDTH || t.groupWidth < 1 || t.groupWidth > t.width) {
    *why = "a table's shape is out of range";
    return false;
  }
  if (!(t.step > 0.0f) || !isfinite(t.step)) {
    *why = "a table's step is not positive";
    return false;
  }
  std::vector<int32_t> q;
  if (!quantise(t, &q, why)) return false;
  // Rounded up, so a last group narrower than groupWidth still gets its own weights.
  const int width = t.width, groups = (width + t.groupWidth - 1) / t.groupWidth;
  std::vector<int16_t> taps((size_t)groups * PACK_TAPS);
  for (int g = 0; g < groups; g++) {
    int first = g * t.groupWidth, end = first + t.groupWidth < width ? first + t.groupWidth : width;
    fitPredictor(q, t.frames, width, first, end, &taps[(size_t)g * PACK_TAPS]);
  }

  // Residuals and contexts in decoding order, as the decoder will see them.
  struct Item {
    int context;
    ResidualSymbol code;
  };
  std::vector<Item> items((size_t)t.frames * width);
  int contexts = 1;
  auto at = [&](int f, int i) -> int32_t { return f < 0 || i < 0 ? 0 : q[(size_t)f * width + i]; };
  for (int f = 0; f < t.frames; f++)
    for (int i = 0; i < width; i++) {
      const int16_t *w = &taps[(size_t)(i / t.groupWidth) * PACK_TAPS];
      // Integer arithmetic on quantised values only, so the decoder can repeat the prediction
      // exactly; float arithmetic here could drift from it.
      int32_t pred = at(f, i - 1) + predictionOffset(w[0], w[1], at(f - 1, i), at(f - 1, i - 1));
      uint32_t z = zigzag(at(f, i) - pred);
      // Admits residuals from -131072 to 131071; residualSymbol has no symbol for anything beyond.
      if (z >= 1u << PACK_ZIGZAG_BITS) {
        *why = "a value is too far from its prediction";
        return false;
      }
      int ctx = contextOf(at(f - 1, i), at(f - 1, i - 1), PACK_MAX_CONTEXTS);
      // Contexts are stored from 0 up to the highest one used; an unused one in between keeps
      // all-zero lengths.
      if (ctx + 1 > contexts) contexts = ctx + 1;
      items[(size_t)f * width + i] = {ctx, residualSymbol(z)};
    }
  std::vector<uint64_t> count((size_t)contexts * PACK_SYMBOLS, 0);
  for (const Item &it : items) count[(size_t)it.context * PACK_SYMBOLS + it.code.symbol]++;
  std::vector<uint8_t> lengths((size_t)contexts * PACK_SYMBOLS);
  std::vector<uint16_t> codes((size_t)contexts * PACK_SYMBOLS);
  for (int k = 0; k < contexts; k++) {
    codeLengths(&count[(size_t)k * PACK_SYMBOLS], &lengths[(size_t)k * PACK_SYMBOLS]);
    // Lengths taken from a Huffman tree never ask for more codes than exist, so this succeeds for
    // every context.
    canonicalCodes(&lengths[(size_t)k * PACK_SYMBOLS], &codes[(size_t)k * PACK_SYMBOLS]);
  }
  // Even columns into one stream, odd ones into the other.
  BitOut streams[2];
  for (size_t k = 0; k < items.size(); k++) {
    const Item &it = items[k];
    size_t s = (size_t)it.context * PACK_SYMBOLS + it.code.symbol;
    // The parity is that of the column, not of k: with a width of 511, item 511 is column 0 of the
    // second frame and belongs to the even stream.
    BitOut &out = streams[(k % width) % 2];
    out.put(codes[s], lengths[s]);
    if (it.code.rawBits) out.put(it.code.raw, it.code.rawBits);
  }

  // The order of these fields is the format itself; changing it means changing the decoder and
  // PACK_VERSION with it.
  putU32(out, (uint32_t)t.frames);
  putU32(out, (uint32_t)width);
  putF32(out, t.step);
  putU32(out, (uint32_t)t.groupWidth);
  for (int16_t w : taps) putU16(out, (uint16_t)w);
  putU32(out, (uint32_t)contexts);
  out->insert(out->end(), lengths.begin(), lengths.end());
  for (BitOut &stream : streams) {
    // Each stream is padded to a whole byte, and its size goes in front so that the start of the
    // next part can be found.
    std::vector<unsigned char> bytes = stream.finish();
    putU32(out, (uint32_t)bytes.size());
    out->insert(out->end(), bytes.begin(), bytes.end());
  }
  return true;
}

} // namespace

// Must run after the last change to the blob, since it records the size and a checksum of
// everything behind the header. It overwrites bytes 8 to 15 in place, so sealing again is
// harmless; a blob shorter than a header is left as it is.
void packSeal(std::vector<unsigned char> *blob)
{
  if (blob->size() < (size_t)PACK_HEADER_BYTES) return;
  uint32_t size = (uint32_t)blob->size();
  uint32_t sum = packChecksum(blob->data() + PACK_HEADER_BYTES, blob->size() - PACK_HEADER_BYTES);
  for (int k = 0; k < 4; k++) {
    (*blob)[8 + k] = (unsigned char)(size >> (8 * k));
    (*blob)[12 + k] = (unsigned char)(sum >> (8 * k));
  }
}

bool packMusicTables(const PackSource &spectrum, const PackSource &bands, const float *weights, int weightCount,
                     std::vector<unsigned char> *blob, const char **why, PackSizes *sizes)
{
  const char *reason = "";
  blob->clear();
  for (char c : {'Q', 'Z', 'M', 'T'}) blob->push_back((unsigned char)c);
  putU32(blob, PACK_VERSION);
  putU32(blob, 0); // size and checksum, sealed at the end
  putU32(blob, 0);
  size_t at = blob->size();
  bool ok = packTable(spectrum, blob, &reason);
  size_t spectrumBytes = blob->size() - at;
  at = blob->size();
  // Skipped when the spectrum failed, so the reason reported is that of the first failure.
  ok = ok && packTable(bands, blob, &reason);
  size_t bandBytes = blob->size() - at;
  if (ok && weightCount < 0) {
    reason = "a negative weight count";
    ok = false;
  }
  if (!ok) {
    if (why) *why = reason;
    // packTable appends straight to the blob, so the spectrum may already be in it when the bands
    // are refused; the caller gets nothing half written.
    blob->clear();
    return false;
  }
  at = blob->size();
  putU32(blob, (uint32_t)weightCount);
  for (int i = 0; i < weightCount; i++) putF32(blob, weights[i]);
  if (sizes) *sizes = {spectrumBytes, bandBytes, blob->size() - at};
  packSeal(blob);
  return true;
}
