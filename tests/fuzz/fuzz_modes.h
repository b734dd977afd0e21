// What the first byte of an input means to each target: the targets read
// it and the seed maker writes it, both from here.
#pragma once
#include <stdint.h>

// The OBJ targets (parse and upload).
enum : uint8_t { OBJ_OVERRIDE = 1, OBJ_REPORT = 2 };

// The JPEG targets: the call in bits 0-2 (a JpegCall for the decoding
// target, a TexturePair for the texture one), the override in bit 3, and
// bit 4 a report (decoding) or no mipmaps (texture).
enum : uint8_t { JPEG_CALL = 7, JPEG_OVERRIDE = 8, JPEG_REPORT = 16, JPEG_NOMIPMAP = 16 };
enum JpegCall : uint8_t {
  JPEG_READ, JPEG_DECODE, JPEG_COLOUR, JPEG_ALPHA, JPEG_BOTH, JPEG_PAIR_ALPHA, JPEG_PAIR_COLOUR, JPEG_KEEP
};
// The colour and alpha files of a texture: the input alone, as alpha, as
// both, beside a valid image either way round, or neither. 6 and 7 read as
// TEXTURE_COLOUR.
enum TexturePair : uint8_t {
  TEXTURE_COLOUR, TEXTURE_ALPHA, TEXTURE_BOTH, TEXTURE_PAIR_ALPHA, TEXTURE_PAIR_COLOUR, TEXTURE_NEITHER
};
