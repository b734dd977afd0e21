// Placeholder frame until the scenes exist: a clear colour that follows
// demo time, so the music clock can be seen working.
#include <math.h>
#include "drux_gl.h"
#include "drux_target.h"
#include "timeline.h"

void demoTimeline(float t, double r)
{
  (void)r;
  druxViewport();
  float beat = 1.0f - (float)(16.0 * t - floor(16.0 * t));
  glClearColor(0.5f + 0.5f * sinf(t), 0.3f * beat, 0.5f + 0.5f * cosf(t * 0.7f), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
