// The composite's glow gradients summed per picture row. The gradient image
// changes only from row to row, so all its layers over a picture row add up
// to one colour: one texel per row, read once per pixel by the combine pass.
#pragma once
#include "drux_gl.h"
#include "post.h"   // CompositeOverlays

// The sums for `rows` picture rows (row 0 at the bottom), rgb each, clamped
// to 0..1, from the gradient's first column (`texels` values, the image's
// first row first), sampled as GL_LINEAR with GL_REPEAT samples it.
void gradRowSums(const CompositeOverlays *o, const float *column, int texels, int rows, float *rgb);
// Uploads the sums for `rows` rows into the row texture (made or resized
// here; the gradient is read back from its texture once) and returns it.
GLuint gradRowTexture(const CompositeOverlays *o, int rows);
