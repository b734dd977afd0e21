// PNG output of read-back frames.
#pragma once

// Writes bottom-up RGBA rows (as glReadPixels gives them) as an RGB PNG,
// top row first. 1 on success.
int writePNG(const char *path, int w, int h, const unsigned char *rgba);
