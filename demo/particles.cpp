// The logo and its particle cloud: the logo mesh with the program the
// caller has in use, and the point sprites while the fade is under way.
#include <math.h>
#include "drux_gl.h"
#include "drux_mesh.h"    // druxDrawMesh
#include "drux_scale.h"   // druxTargetArea: sprite sizes follow the drawn width
#include "drux_shader.h"  // druxBindSampler
#include "drux_state.h"
#include "drux_types.h"
#include "drux_window.h"  // druxScreenWidth
#include "programs.h"
#include "resources.h"
#include "scenes.h"

// Points per draw of the particle cloud.
static const int PARTICLE_CHUNK = 2048;

// The logo's place and size at demo time t, on the model-view matrix.
static void logoTransform(float t)
{
  float e = 2.0f * t / 4.25f - 1.0f;
  if (e > 1.0f) e = 1.0f;
  double a = t * PI;
  float s = (float)((float)(0.999 + 0.001 * sin(16.0 * a)) * 100.0f);
  glRotatef((float)(0.2 * cos(8.0 * a) + 1.5 * sin(2.0 * a)), 0.0f, 1.0f, 0.0f);
  glTranslatef(-3.0f, 23.0f * e, 0.0f);
  glRotatef((float)(-33.0 * e - 3.0 * cos(a)), 1.0f, 0.0f, 0.0f);
  glScalef(s, s, s);
}

void drawLogo(float t, float ambient, int glowSwitch)
{
  if (glowSwitch == 1) {
    GLhandleARB current = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    glUniform2fARB(glGetUniformLocationARB(current, "glow"), 0.0f, 1.0f);
    glUniform1fARB(glGetUniformLocationARB(current, "ambientbri"), ambient);
  }
  glPushMatrix();
  logoTransform(t);
  if (logoModel && logoModel->groupCount > 0) druxDrawMesh(logoModel->groups[0], 0);
  glPopMatrix();
}

void drawParticles(float t, float fade, int choice)
{
  glPushMatrix();
  logoTransform(t);
  if (fade > 0.0f && fade < 1.0f && particleCount > 0) {
    GLhandleARB program = choice != 0 ? vtfXplosiveProgram : vtfProgram;
    druxState(DRUX_SCREEN | DRUX_NODEPTHWRITE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);

    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glEnable(GL_POINT_SPRITE_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);

    glUseProgramObjectARB(program);
    druxBindSampler(program, "spritetex", spriteTexture->name, 0, GL_TEXTURE_2D, 0);
    druxBindSampler(program, "vertextex", particleTarget->colour0, 1, GL_TEXTURE_2D, TEX_TEXEL_EXACT);

    float lx = (float)sin(4.247 * t), ly = (float)sin(3.123 * t), lz = (float)sin(2.723 * t);
    float inv = (float)(1.0 / sqrt((double)lx * lx + (double)ly * ly + (double)lz * lz));
    // Sprite sizes are in target pixels: when the picture is drawn narrower
    // than the screen (below render scale 1) they shrink with it, so they
    // keep their size on the screen.
    float drawn = (float)druxTargetArea(sceneTarget).width / (float)druxScreenWidth;
    glUniform1fARB(glGetUniformLocationARB(program, "psize"), (float)(druxScreenWidth / 640) * drawn);
    glUniform3fARB(glGetUniformLocationARB(program, "lpos"), lx * inv, ly * inv, lz * inv);
    glUniform1fARB(glGetUniformLocationARB(program, "time"), t);
    glUniform1fARB(glGetUniformLocationARB(program, "fadein"), fade);

    glBindBufferARB(GL_ARRAY_BUFFER_ARB, particlePositionBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, particleTexcoordBuffer);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, particleColourBuffer);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    // In chunks with a flush after each: a software rasterizer bins a whole
    // draw before it shades any of it, and the setup data of all the points
    // at once no longer fits in the cache. The order, and so the blending,
    // stays the same.
    // The sprites give the depth channel 0, which the screen blend turns
    // into what was there: drawn into the colour attachment alone, the
    // same picture comes without blending the second one.
    GLint buffers[2] = {GL_NONE, GL_NONE};
    glGetIntegerv(GL_DRAW_BUFFER0_ARB, &buffers[0]);
    glGetIntegerv(GL_DRAW_BUFFER1_ARB, &buffers[1]);
    GLenum colourOnly = (GLenum)buffers[0];
    if (glDrawBuffersARB) glDrawBuffersARB(1, &colourOnly);
    for (int first = 0; first < particleCount; first += PARTICLE_CHUNK) {
      int count = particleCount - first < PARTICLE_CHUNK ? particleCount - first : PARTICLE_CHUNK;
      glDrawArrays(GL_POINTS, first, count);
      // Every fourth chunk waits for the rasterizer: flushes alone let the
      // driver queue the point data of many chunks, and how much it keeps
      // resident then depends on its threads' timing.
      if ((first / PARTICLE_CHUNK) % 4 == 3)
        glFinish();
      else
        glFlush();
    }
    GLenum restore[2] = {(GLenum)buffers[0], (GLenum)buffers[1]};
    if (glDrawBuffersARB) glDrawBuffersARB(2, restore);

    glUseProgramObjectARB(0);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glDisable(GL_POINT_SPRITE_ARB);
  }
  glPopMatrix();
}
