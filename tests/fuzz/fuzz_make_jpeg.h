// Test pictures as JPEG files, for seeds and for the half of a pair that is
// not fuzzed.
#pragma once
#include <stddef.h>

// Encodes a width x height test picture (3 components RGB, 1 grey or 4
// CMYK; baseline or progressive) into a malloc'ed JPEG; returns its size.
size_t fuzzMakeJPEG(int width, int height, int components, int progressive, unsigned char **out);
