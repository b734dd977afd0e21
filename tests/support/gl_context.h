// A real headless GL context for tests (Mesa through SDL's offscreen driver).
#pragma once

// Opens a window of width x height with a compatibility context, fetches
// every entry point and makes the screen the bottom render target (16:9,
// so the viewport is the whole window). 1 on success.
int testOpenGL(int width, int height);
// Reads back the current read buffer as RGBA bytes, bottom row first.
void testReadPixels(int x, int y, int width, int height, unsigned char *rgba);
// One integer of GL state (glGetIntegerv).
int testGetInt(unsigned e);
