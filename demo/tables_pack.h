// The music tables' compact form: the analyzer packs them, the build embeds
// the blob, the demo expands it once at start-up into the float tables the
// lookups read. The same form in every build, so the decoder is our own.
//
// Spectrum and bands are quantised to whole steps (q = value / step, at most
// PACK_QMAX), predicted from their already decoded neighbours, and the
// residuals Huffman-coded with code tables chosen by the neighbours' size.
// The weights are kept as they are. All numbers little-endian:
//
//   "QZMT", u32 version, u32 blob size, u32 checksum (Adler-32 of what follows),
//   the spectrum's table, the bands' table, u32 weight count, the weights
//   (float32 each)
//
// A table: u32 frames, u32 width, float32 step, u32 group width, then per
// group of columns PACK_TAPS int16 predictor weights (tables_code.h), u32
// context count, per context PACK_SYMBOLS u8 code lengths (0: no code;
// canonical codes, tables_code.h), then for the even and for the odd
// columns a u32 stream size and the stream: per value its code and raw
// bits (tables_bits.h), frame by frame.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

constexpr uint32_t PACK_VERSION = 1;
constexpr int PACK_HEADER_BYTES = 16;
constexpr int PACK_QMAX = 65535;        // largest quantised value
constexpr int PACK_TAPS = 2;            // up, up-left (tables_code.h)
constexpr int PACK_WEIGHT_LIMIT = 1024; // predictor weights within +-4
constexpr int PACK_MAX_WIDTH = 4096;    // values per frame
constexpr int PACK_MAX_CONTEXTS = 24;   // half octaves of sums to 4095
// Residuals zigzagged (0, -1, 1, -2, ...): the first PACK_DIRECT values are
// symbols of their own; larger ones, below 2^PACK_ZIGZAG_BITS, a symbol per
// half octave plus raw bits.
constexpr int PACK_DIRECT_BITS = 5;
constexpr int PACK_DIRECT = 1 << PACK_DIRECT_BITS;
constexpr int PACK_ZIGZAG_BITS = 18;
constexpr int PACK_SYMBOLS = PACK_DIRECT + 2 * (PACK_ZIGZAG_BITS - PACK_DIRECT_BITS);
constexpr int PACK_MAX_CODE_BITS = 11;  // the longest Huffman code

// A frame-major table as the analyzer has it, with its quantisation step.
// spread: carry each value's rounding error on to the next value of the
// frame, so the sum over any run of a frame's values stays within one step
// of the true sum (the spectrum is read as means over ranges of bins).
struct PackSource {
  const float *values;
  int frames, width;
  float step;
  int spread;
  int groupWidth; // columns sharing one predictor
};

// The bytes of each part of a blob, for reports.
struct PackSizes {
  size_t spectrum, bands, weights;
};

// Packs the spectrum, the bands and the weights. False, with the reason in
// *why, when a table does not fit the form (a value beyond PACK_QMAX steps,
// a negative or non-finite value, a shape out of range).
bool packMusicTables(const PackSource &spectrum, const PackSource &bands, const float *weights, int weightCount,
                     std::vector<unsigned char> *blob, const char **why, PackSizes *sizes = nullptr);

// Where the expansion goes, and the shapes the blob must have.
struct UnpackTarget {
  float *values;
  int frames, width;
};

// Expands a blob. Returns nullptr on success, or why the blob was refused:
// any damage (a cut, a changed byte, shapes other than the targets') is
// refused before or during decoding, and nothing outside the blob is read.
// On a refusal the targets hold unspecified values.
const char *unpackMusicTables(const unsigned char *blob, size_t size, UnpackTarget spectrum, UnpackTarget bands,
                              float *weights, int weightCount);

// The blob's checksum over its bytes after the header (for tests that
// damage a blob and seal it again, so the checks behind the checksum run).
uint32_t packChecksum(const unsigned char *data, size_t size);
void packSeal(std::vector<unsigned char> *blob);
