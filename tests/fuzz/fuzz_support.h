// Shared by the fuzz targets: each input becomes a file (the loaders read
// paths), the developer override is switched per input, and a GL context is
// opened once for the loaders that create GL objects.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Writes the bytes to this process's scratch file `name` and returns its path
// (a static buffer per name slot, valid until the process ends).
const char *fuzzWriteInput(const char *name, const uint8_t *data, size_t size);
// Sets or clears "FUCK_DRUX".
void fuzzSetOverride(int on);
// A headless 64 x 36 GL context with every entry point; aborts when none
// can be made, since such a run would prove nothing. The loading bar is
// switched off: it only draws and swaps.
void fuzzOpenGL(void);
// Reports a broken invariant of a loader's result and aborts (a finding).
[[noreturn]] void fuzzFail(const char *what);
// Encodes a width x height test picture (3 components RGB, 1 grey or 4
// CMYK; baseline or progressive) into a malloc'ed JPEG; returns its size.
size_t fuzzMakeJPEG(int width, int height, int components, int progressive, unsigned char **out);
