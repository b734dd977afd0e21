// Links the GL layer into a WebGL 2 program (tools/check-gles-web.sh): every
// ES call the layer makes must exist in emscripten's WebGL 2 library. The
// entry-point table reaches every function of the layer.
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#include "gles.h"
int main()
{
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE c = emscripten_webgl_create_context("#canvas", &a);
  emscripten_webgl_make_context_current(c);
  if (!glesInit()) return 1;
  glesSetScreenFramebuffer(0, 640, 360);
  return glesGetProcAddress("glBegin") ? 0 : 1;
}
