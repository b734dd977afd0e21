// Display modes of a pretend screen for the setup dialog's tests: the
// dialog lists what fakeEnum gives (set druxDialogEnumMode to it).
#pragma once
#include <string.h>
#include <vector>
#include "plat_window.h"   // PlatDisplayMode

inline std::vector<PlatDisplayMode> fakeModes;

inline int fakeEnum(int index, PlatDisplayMode *mode)
{
  if (index < 0 || index >= (int)fakeModes.size()) return 0;
  *mode = fakeModes[(size_t)index];
  return 1;
}

inline PlatDisplayMode fakeMode(int width, int height, int bitsPerPixel, int frequency)
{
  PlatDisplayMode m = {};
  strcpy(m.deviceName, "fake0");
  m.width = width;
  m.height = height;
  m.bitsPerPixel = bitsPerPixel;
  m.frequency = frequency;
  return m;
}
