// The program table builds from data/ on the driver, and every uniform the
// system sets is active in the programs that are given it: the GL ignores
// a misspelt or unused name silently, so a typo would only show as a wrong
// picture.
#include <gtest/gtest.h>
#include "drux_gl.h"
#include "gl_context.h"
#include "programs.h"

namespace {

struct ProgramUniforms {
  const char *name;
  GLhandleARB *program;
  const char *uniforms[10];
};

const ProgramUniforms table[] = {
  {"blur", &blurProgram, {"t_color", "direction", "radius", "minus", "centre", "pairs"}},
  {"ssao", &ssaoProgram, {"t", "ballsize", "darken", "pixel", "depthtex", "noise"}},
  {"ssaocombine", &ssaoCombineProgram,
   {"pixel", "colortex", "ssaotex", "depthtex", "graintex", "grainmap", "gradrows"}},
  {"logoshader", &logoProgram, {"lightpos", "noise3d", "textuuri", "envi", "fadein", "glow", "ambientbri"}},
  // The solid logo has no dissolve: neither the noise nor the fade.
  {"logoshader2 SOLID", &logoSolidProgram, {"lightpos", "textuuri", "envi", "glow", "ambientbri"}},
  {"dstrukt", &dstruktProgram, {"t_color", "t_noise", "blockpow", "sinpow", "linepow", "colorsep", "time"}},
  {"basicmrt", &basicProgram, {"coltex"}},
  {"basicmrt TUNKKI", &basicTunkkiProgram, {"coltex"}},
  // The gathering cloud does not move with "time"; only the explosion does.
  {"vtfssao", &vtfProgram, {"spritetex", "vertextex", "psize", "lpos", "fadein"}},
  {"vtfssao2", &vtfXplosiveProgram, {"spritetex", "vertextex", "psize", "lpos", "time", "fadein"}},
  {"down", &downProgram, {"colortex", "radiusx", "radiusy", "minus", "mult"}},
  {"glow", &glowProgram, {"composite", "halfblur", "quarterblur", "tint1", "tint2", "sharp", "glow"}},
};

TEST(Programs, TableBuildsAndEveryUniformTheSystemSetsIsActive)
{
  ASSERT_TRUE(testOpenGL(64, 64));
  loadPrograms();
  for (const ProgramUniforms &p : table) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(*p.program, 0u);
    GLint linked = 0;
    glGetObjectParameterivARB(*p.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_EQ(linked, 1);
    for (const char *u : p.uniforms) {
      if (!u) break;
      EXPECT_GE(glGetUniformLocationARB(*p.program, u), 0) << u;
    }
  }
  // The variants are programs of their own.
  EXPECT_NE(basicProgram, basicTunkkiProgram);
  EXPECT_NE(vtfProgram, vtfXplosiveProgram);
  EXPECT_NE(logoProgram, logoSolidProgram);
}

}  // namespace
