// Shared by the fuzz targets: an input as a file (for the readers that take
// paths), the developer override per input, and the report of a finding.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Writes the bytes to this process's scratch file `name` and returns its path
// (a static buffer per name slot, valid until the process ends).
const char *fuzzWriteInput(const char *name, const uint8_t *data, size_t size);
// Sets or clears "FUCK_DRUX".
void fuzzSetOverride(int on);
// Reports a broken invariant of a loader's result and aborts (a finding).
[[noreturn]] void fuzzFail(const char *what);
