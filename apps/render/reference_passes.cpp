#include "drux_gl.h"
#include "drux_shader.h"   // druxBuildProgram
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"   // druxWhiteTexture
#include "plat_clock.h"
#include "reference_passes.h"

static GLhandleARB oneTapProgram;

static const char *ONE_TAP_VS =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
static const char *ONE_TAP_FS =
    "uniform sampler2D source;\n"
    "void main() { gl_FragColor = texture2D(source, gl_TexCoord[0].xy); }\n";

void referenceSetup(void) { oneTapProgram = druxBuildProgram("onetap", ONE_TAP_VS, ONE_TAP_FS, nullptr); }

// The screen is the bottom of the stack: drawn to without a push, so it
// keeps its letter-box viewport.
static int isScreen(const druxTarget *t) { return druxTargetIsScreen(t); }

double referenceReplay(druxTarget *const *trace, int count)
{
  double start = platWallSeconds();
  // Each pass reads the last other target with a colour texture, as a
  // post pass reads its predecessor's result; the first one reads the
  // frame's last such target other than its own.
  GLuint source = druxWhiteTexture ? druxWhiteTexture->name : 0;
  for (int i = count - 1; i >= 0; i--)
    if (trace[i]->colour0 && trace[i] != trace[0]) {
      source = trace[i]->colour0;
      break;
    }
  const druxTarget *current = nullptr;
  int pushed = 0;
  for (int i = 0; i < count; i++) {
    druxTarget *t = trace[i];
    if (t != current) {
      if (pushed) druxTargetPop();
      pushed = !isScreen(t);
      if (pushed) druxTargetPush(t);
      if (current && current->colour0) source = current->colour0;
      current = t;
    }
    druxState2D(DRUX_NODEPTH);
    glUseProgramObjectARB(oneTapProgram);
    druxBindSampler(oneTapProgram, "source", source, 0, GL_TEXTURE_2D, TEX_NOMIPMAP | TEX_CLAMP);
    druxQuad();
  }
  glUseProgramObjectARB(0);
  if (pushed) druxTargetPop();
  glFinish();
  return platWallSeconds() - start;
}
