// quenzal-edit: the demo as a tool to make it with. It plays like the demo
// but takes its tracks live from a sync editor when one is running,
// rebuilds a shader when its file changes, and stays open at the end.
//
//   quenzal-edit                 the setup dialog, then the demo
//   quenzal-edit --size WxH      a window of that size, no dialog
//
// QUENZAL_EDITOR_HOST and QUENZAL_EDITOR_PORT say where the editor is.
#include <stdio.h>
#include <string.h>
#include "app.h"
#include "drux_core.h"
#include "drux_window.h"    // druxSetup, druxSetupWindowed
#include "edit_report.h"
#include "edit_sync.h"
#include "plat_clock.h"     // platWallSeconds
#include "shader_watch.h"

static void drawReport(void) { editReportDraw(shaderWatchReport()); }

static int usage(FILE *to, int code)
{
  fprintf(to, "usage: quenzal-edit [--size WxH]\n"
              "  --size WxH   a window of W x H pixels instead of the setup dialog\n"
              "The sync editor: QUENZAL_EDITOR_HOST (default 127.0.0.1), QUENZAL_EDITOR_PORT (default 1338).\n");
  return code;
}

int main(int argc, char **argv)
{
  int width = 0, height = 0;
  for (int i = 1; i < argc; i++) {
    char tail = 0;
    if (!strcmp(argv[i], "--help")) return usage(stdout, 0);
    if (!strcmp(argv[i], "--size") && i + 1 < argc && sscanf(argv[i + 1], "%dx%d%c", &width, &height, &tail) == 2 &&
        width >= 16 && height >= 16 && width <= 8192 && height <= 8192) {
      i++;
      continue;
    }
    fprintf(stderr, "quenzal-edit: %s not understood\n", argv[i]);
    return usage(stderr, 2);
  }
  if (!demoFindData()) druxFatal("data folder not found");
  if (width)
    druxSetupWindowed(width, height, (float)width / (float)height);
  else
    druxSetup();
  demoLoadAndPlay(0);
  demoQuitAtEnd = 0;
  demoOverDrawing = drawReport;
  editSyncStart();
  shaderWatchStart();
  while (!druxQuit) {
    double now = platWallSeconds();
    editSyncUpdate(now);
    shaderWatchPoll(now);
    demoLoopTurn();
  }
  editSyncStop();
  demoShutdown();
  return 0;
}
