// Client arrays as data: what display lists copy at compile time.
#pragma once
#include <stddef.h>
#include "gles_client.h"

// Element `index` of a client-memory array as four floats (missing
// components 0, 0, 0, 1; bytes normalised for colours). 0 when the array
// lives in a buffer object or has a type the layer does not carry.
int glesArrayFetch(int slot, const GlesArray *array, size_t index, float out[4]);
// Bytes from one element to the next.
size_t glesArrayStride(const GlesArray *array);
void glesArraysInit(void);
void glesArraysShutdown(void);
