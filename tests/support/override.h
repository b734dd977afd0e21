// The developer override ("FUCK_DRUX": fatal errors return, every display
// mode is listed) in tests: set for the length of a block, or cleared.
#pragma once
#include <stdlib.h>

// Any value counts, even an empty one.
inline void setOverride(const char *value = "1") { setenv("FUCK_DRUX", value, 1); }
inline void clearOverride(void) { unsetenv("FUCK_DRUX"); }

// Runs block() with the override set to value, then clears it.
template <class Block>
void withOverride(Block &&block, const char *value = "1")
{
  setOverride(value);
  block();
  clearOverride();
}
