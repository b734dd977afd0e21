// The command line of quenzal-render.
#pragma once
#include <stdio.h>   // FILE
#include <vector>

enum RenderMode {
  RENDER_STILL,
  RENDER_STILLS,
  RENDER_SEQUENCE,
  RENDER_VIDEO,
  RENDER_BENCH,
  RENDER_PLAY,
  RENDER_INFO,
  RENDER_HELP,
  RENDER_VERSION
};

struct RenderOptions {
  RenderMode mode = RENDER_STILL;
  int width = 640, height = 360;
  float aspect = 16.0f / 9.0f;
  std::vector<float> times;
  int hasFrom = 0, hasTo = 0;
  double from = 0.0, to = 0.0;      // demo time
  double fps = 0.0;                 // 0: the mode's default
  const char *out = nullptr;        // PNG file or directory, or the video file
  int steps = 4;                    // bench frames per demo-time unit
  int crf = 18;
  const char *preset = "medium";
  int hasScale = 0;
  float scale = 1.0f;               // the render scale of every frame (--scale)
  int fullQuality = 0;              // --play: the controller pinned at full size
};

// Fills o from argv. 0 with a reason in `why` when the line is not valid.
int parseRenderOptions(int argc, char **argv, RenderOptions *o, char *why, int whySize);
void printRenderUsage(FILE *out);
