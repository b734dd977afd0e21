// Matrix call sequences run by the layer and by desktop GL (gles_reference)
// alike: each case ends with the model-view, projection and texture
// matrices, which must come out the same float for float.
#pragma once

// M_END must stay first, as value 0: the steps a case leaves out are zero-filled and so read as
// M_END too.
enum MatrixOp { M_END, M_MODE, M_IDENTITY, M_PUSH, M_POP, M_TRANSLATE, M_ROTATE, M_SCALE, M_ORTHO, M_ORTHO2D,
                M_PERSPECTIVE, M_LOOKAT, M_UNIT };
// Modes of this header's own, so that it needs no GL header. They travel as doubles in a[0], and
// each API maps them to its own constants.
enum { MODE_MODELVIEW, MODE_PROJECTION, MODE_TEXTURE };

// One call and its arguments in call order. Nine is what M_LOOKAT needs, and arguments not given
// are 0.
struct MatrixStep {
  MatrixOp op;
  double a[9];
};

struct MatrixCase {
  const char *name;
  MatrixStep steps[32];
};

// A case's position here is the CASE number gles_reference prints, so both sides must be built
// from the same order. The longest case takes 21 of the 32 steps, its M_END included.
static const MatrixCase MATRIX_CASES[] = {
  {"translate, rotate about each axis and scale",
   {{M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_TRANSLATE, {0.25, -3.5, 12.125}}, {M_ROTATE, {-63, 1, 0, 0}},
    {M_ROTATE, {7.3, -1, 0, 0}}, {M_ROTATE, {36, 0, 1, 0}}, {M_ROTATE, {90, 0, -1, 0}}, {M_ROTATE, {12.345, 0, 0, 1}},
    {M_ROTATE, {-170.1, 0, 0, -1}}, {M_SCALE, {5, 5, 5}}, {M_SCALE, {0.99, 1.5, 0}}, {M_END, {}}}},
  {"rotation about a general axis, a zero angle and a vanishing axis",
   {{M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_ROTATE, {30, 0.2, 0.7, -0.4}}, {M_ROTATE, {0, 0, 0, 0}},
    {M_ROTATE, {45, 1e-6, 0, 1e-6}}, {M_ROTATE, {-0.7, 1, 1, 1}}, {M_TRANSLATE, {1, 2, 3}}, {M_END, {}}}},
  {"perspective with a shift and a roll, then a camera",
   {{M_MODE, {MODE_PROJECTION}}, {M_IDENTITY, {}}, {M_TRANSLATE, {0.01, -0.02, 0}},
    {M_PERSPECTIVE, {27.3, 1.7777778, 1, 10000}}, {M_ROTATE, {3.5, 0, 0, 1}}, {M_MODE, {MODE_MODELVIEW}},
    {M_IDENTITY, {}}, {M_LOOKAT, {-12.5, 3, 96.7, 0, 14.2, 0, 0, 1, 0}}, {M_END, {}}}},
  {"the default camera and a camera looking straight down",
   {{M_MODE, {MODE_PROJECTION}}, {M_IDENTITY, {}}, {M_PERSPECTIVE, {90, 1.3333334 / 0.75, 0.1, 1000}},
    {M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_LOOKAT, {0, 0, -5, 0, 0, 0, 0, 1, 0}}, {M_PUSH, {}},
    {M_LOOKAT, {0, 50, 0.001, 0, 0, 0, 0, 0, -1}}, {M_END, {}}}},
  {"orthographic projections",
   {{M_MODE, {MODE_PROJECTION}}, {M_IDENTITY, {}}, {M_ORTHO, {-1, 1, -1, 1, 1, -1}}, {M_PUSH, {}},
    {M_ORTHO2D, {-1, 1, -1, 1}}, {M_ORTHO2D, {0, 320, 0, 180}}, {M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}},
    {M_END, {}}}},
  {"pushes and pops give back the matrix pushed",
   {{M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_TRANSLATE, {1, 2, 3}}, {M_PUSH, {}}, {M_ROTATE, {33, 0, 1, 0}},
    {M_PUSH, {}}, {M_SCALE, {2, 2, 2}}, {M_POP, {}}, {M_TRANSLATE, {-4, 0, 1}}, {M_POP, {}}, {M_SCALE, {1, 3, 1}},
    {M_MODE, {MODE_PROJECTION}}, {M_PUSH, {}}, {M_ORTHO, {-2, 2, -1, 1, -1, 1}}, {M_POP, {}}, {M_END, {}}}},
  {"texture matrices per unit",
   {{M_UNIT, {0}}, {M_MODE, {MODE_TEXTURE}}, {M_IDENTITY, {}}, {M_SCALE, {0.5, 0.25, 1}}, {M_UNIT, {2}},
    {M_IDENTITY, {}}, {M_TRANSLATE, {0.125, 0.5, 0}}, {M_SCALE, {0.75, 0.75, 1}}, {M_UNIT, {0}},
    {M_TRANSLATE, {0.5, 0, 0}}, {M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_UNIT, {2}}, {M_END, {}}}},
  {"a floor cube with a picture block scaled flat",
   {{M_MODE, {MODE_PROJECTION}}, {M_IDENTITY, {}}, {M_PERSPECTIVE, {25, 1.7777778, 1, 10000}},
    {M_MODE, {MODE_MODELVIEW}}, {M_IDENTITY, {}}, {M_LOOKAT, {-60, 0, 40, 0, 10, 0, 0, 1, 0}},
    {M_TRANSLATE, {0, 0, 28.8}}, {M_ROTATE, {-63, 1, 0, 0}}, {M_SCALE, {5, 5, 5}}, {M_TRANSLATE, {6, -4, 10.74}},
    {M_TRANSLATE, {1, 0, 0}}, {M_SCALE, {0.99, 0.99, 0.99}}, {M_TRANSLATE, {0, 1, -0.75}},
    {M_ROTATE, {36, -1, 0, 0}}, {M_TRANSLATE, {0, 1, 1}}, {M_ROTATE, {90, 1, 0, 0}}, {M_TRANSLATE, {0, 0, 1}},
    {M_SCALE, {0.0625, 0.0625, 0.0625}}, {M_TRANSLATE, {-5, 2, 0}}, {M_SCALE, {1, 1, 0}}, {M_END, {}}}},
};

// Runs a case on an API with the GL calls as members.
template <class Api> void runMatrixCase(Api &gl, const MatrixCase &c)
{
  for (const MatrixStep &s : c.steps) {
    const double *a = s.a;
    switch (s.op) {
    // Leaves the whole function, not just the switch.
    case M_END: return;
    case M_MODE: gl.matrixMode((int)a[0]); break;
    case M_IDENTITY: gl.loadIdentity(); break;
    case M_PUSH: gl.pushMatrix(); break;
    // In the push and pop case the first pop drops the scale by 2 and the second drops the
    // rotation and the later translation. What remains is the translation by 1, 2, 3, then scaled
    // by 1, 3, 1.
    case M_POP: gl.popMatrix(); break;
    // The narrowing to float happens here for both APIs, so 12.125 or 0.01 reaches each with the
    // same bits. The projection and camera calls below take doubles and are passed unrounded.
    case M_TRANSLATE: gl.translatef((float)a[0], (float)a[1], (float)a[2]); break;
    case M_ROTATE: gl.rotatef((float)a[0], (float)a[1], (float)a[2], (float)a[3]); break;
    case M_SCALE: gl.scalef((float)a[0], (float)a[1], (float)a[2]); break;
    case M_ORTHO: gl.ortho(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case M_ORTHO2D: gl.ortho2D(a[0], a[1], a[2], a[3]); break;
    case M_PERSPECTIVE: gl.perspective(a[0], a[1], a[2], a[3]); break;
    case M_LOOKAT: gl.lookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
    // The matrix mode carries over a change of unit. The per-unit case goes from unit 0 to 2, back
    // to 0 for one more translation, and ends on 2, so its texture matrix must hold unit 2's scale
    // of 0.75 and shift of 0.125, 0.5 and nothing of unit 0's.
    case M_UNIT: gl.activeUnit((int)a[0]); break;
    }
  }
}

// Images for gluBuild2DMipmaps, as width x height.
struct MipmapCase {
  int width, height;
};
// The position is the CASE of the level lines. 1 x 32 and 8 x 1 have a side that stays 1 while the
// other halves, so 1 x 32 makes six levels. 48 x 40 and 100 x 30 are not powers of two and make
// GLU rescale first.
static const MipmapCase MIPMAP_CASES[] = {{64, 64}, {128, 16}, {1, 32}, {8, 1}, {48, 40}, {100, 30}};

// The test image of a size: bytes from a fixed generator.
static inline void mipmapImage(int width, int height, unsigned char *rgba)
{
  // The size goes into the seed, so each case has its own image and every run the same one: 64 x
  // 64 starts from 12345 + 8384 + 64 = 20793. Unsigned arithmetic wraps by definition, so the
  // sequence does not depend on overflow behaviour.
  unsigned state = 12345u + (unsigned)width * 131u + (unsigned)height;
  for (int i = 0; i < width * height * 4; i++) {
    state = state * 1103515245u + 12345u;
    // Takes a byte from the middle of the state, because the low bits of such a generator repeat
    // after very few steps.
    rgba[i] = (unsigned char)(state >> 16);
  }
}
