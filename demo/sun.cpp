// The sun sphere that rises and swells before its flash.
#include "drux_gl.h"
#include "drux_mesh.h"
#include "drux_shader.h"
#include "programs.h"
#include "resources.h"
#include "scenes.h"
#include "sun.h"

// Takes its numbers from sunShape, draws the sphere only while x is below 2.25, and returns the
// flash level either way; the program and texture are bound even when no sphere is drawn.
float drawSun(float x)
{
  SunShape sun = sunShape(x);
  glUseProgramObjectARB(basicProgram);
  druxBindSampler(basicProgram, "coltex", sufTexture->name, 1, GL_TEXTURE_2D, 0);
  if (sun.drawn) {
    glPushMatrix();
    glColor3f(sun.colour[0], sun.colour[1], sun.colour[2]);
    glTranslatef(0, sun.height, -200);
    glRotatef(180, 0, 1, 0);
    glScalef(sun.radius, sun.radius, sun.radius);
    druxDrawMesh(sphereMesh, 0);
    glPopMatrix();
  }
  return sun.level;
}
