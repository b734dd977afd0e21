// Desktop GL's answers for the layer's tests: the matrices of every case
// of matrix_cases.h and the levels gluBuild2DMipmaps makes, from a Mesa
// compatibility context (SDL's offscreen driver). Printed as lines of
// hexadecimal words for the tests to read:
//   matrix CASE MODELVIEW(16) PROJECTION(16) TEXTURE(16)   (float bits)
//   level CASE LEVEL WIDTH HEIGHT BYTES...
#include <stdio.h>
#include <string.h>
#include <vector>
#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include "matrix_cases.h"

// Gives runMatrixCase the member names it calls, forwarding each to desktop GL or GLU. A mode
// other than projection or texture falls through to model-view.
struct Desktop {
  void matrixMode(int m) { glMatrixMode(m == MODE_PROJECTION ? GL_PROJECTION : m == MODE_TEXTURE ? GL_TEXTURE : GL_MODELVIEW); }
  void loadIdentity() { glLoadIdentity(); }
  void pushMatrix() { glPushMatrix(); }
  void popMatrix() { glPopMatrix(); }
  void translatef(float x, float y, float z) { glTranslatef(x, y, z); }
  void rotatef(float a, float x, float y, float z) { glRotatef(a, x, y, z); }
  void scalef(float x, float y, float z) { glScalef(x, y, z); }
  void ortho(double l, double r, double b, double t, double n, double f) { glOrtho(l, r, b, t, n, f); }
  void ortho2D(double l, double r, double b, double t) { gluOrtho2D(l, r, b, t); }
  void perspective(double f, double a, double n, double z) { gluPerspective(f, a, n, z); }
  void lookAt(double a, double b, double c, double d, double e, double f, double g, double h, double i)
  {
    gluLookAt(a, b, c, d, e, f, g, h, i);
  }
  void activeUnit(int u) { glActiveTexture(GL_TEXTURE0 + (GLenum)u); }
};

// Prints the 16 floats in GL's column order as their raw bits, so a comparison is exact and no
// decimal rounding comes in: 1.0f prints as 3f800000.
static void printMatrix(GLenum which)
{
  float m[16];
  glGetFloatv(which, m);
  for (float v : m) {
    unsigned bits;
    memcpy(&bits, &v, sizeof(bits));
    printf(" %08x", bits);
  }
}

int main(void)
{
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // The matrix stacks and the calls GLU builds on them exist only in the compatibility profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_Window *window = SDL_CreateWindow("reference", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window || !SDL_GL_CreateContext(window)) {
    fprintf(stderr, "gles_reference: no desktop GL context: %s\n", SDL_GetError());
    return 1;
  }
  int index = 0;
  for (const MatrixCase &c : MATRIX_CASES) {
    // The texture matrix is kept per unit, so it is reset on units 0 to 3. Model-view comes last
    // and is the current mode when the case starts. Only the top of each stack is reset, so what
    // an earlier case pushed stays below it.
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
      for (int u = 0; u < 4 && mode == GL_TEXTURE; u++) {
        glActiveTexture(GL_TEXTURE0 + (GLenum)u);
        glMatrixMode(mode);
        glLoadIdentity();
      }
      glMatrixMode(mode);
      glLoadIdentity();
    }
    glActiveTexture(GL_TEXTURE0);
    Desktop gl;
    runMatrixCase(gl, c);
    printf("matrix %d", index++);
    printMatrix(GL_MODELVIEW_MATRIX);
    printMatrix(GL_PROJECTION_MATRIX);
    // Reads the active unit's matrix, so a case chooses which one is printed by the unit it ends
    // on.
    printMatrix(GL_TEXTURE_MATRIX);
    printf("\n");
  }
  glActiveTexture(GL_TEXTURE0);
  index = 0;
  for (const MipmapCase &c : MIPMAP_CASES) {
    std::vector<unsigned char> image((size_t)c.width * (size_t)c.height * 4);
    mipmapImage(c.width, c.height, image.data());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GLU first scales sides that are not powers of two, so level 0 need not have the size of the
    // image. The sizes printed below are therefore asked from GL and not worked out from the case.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0;; level++) {
      GLint w = 0, h = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
      // A level that was never defined reports size 0, which ends the chain. A 64 x 64 image gives
      // levels 0 to 6, the last being 1 x 1.
      if (w == 0 || h == 0) break;
      std::vector<unsigned char> texels((size_t)w * (size_t)h * 4);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
      printf("level %d %d %d %d", index, level, w, h);
      for (unsigned char b : texels) printf(" %02x", b);
      printf("\n");
    }
    glDeleteTextures(1, &texture);
    index++;
  }
  return 0;
}
