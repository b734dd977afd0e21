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
#include "edit_report.h"
#include "edit_sync.h"
#include "shader_watch.h"
#include "show.h"

static void drawReport(void) { editReportDraw(shaderWatchReport()); }

static void startEditing(void)
{
  editSyncStart();
  shaderWatchStart();
}

static void pollEditing(double now)
{
  editSyncUpdate(now);
  shaderWatchPoll(now);
}

static int usage(FILE *to, int code)
{
  fprintf(to, "usage: quenzal-edit [--size WxH]\n"
              "  --size WxH   a window of W x H pixels instead of the setup dialog\n"
              "The sync editor: QUENZAL_EDITOR_HOST (default 127.0.0.1), QUENZAL_EDITOR_PORT (default 1338).\n");
  return code;
}

int main(int argc, char **argv)
{
  ShowConfig c = {};
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--help")) return usage(stdout, 0);
    if (!strcmp(argv[i], "--size") && i + 1 < argc && showParseSize(argv[i + 1], &c.width, &c.height)) {
      i++;
      continue;
    }
    fprintf(stderr, "quenzal-edit: %s not understood\n", argv[i]);
    return usage(stderr, 2);
  }
  c.skipPause = 1;
  c.stayAtEnd = 1;
  c.started = startEditing;
  c.beforeTurn = pollEditing;
  c.drawn = drawReport;
  c.stopping = editSyncStop;
  return showRun(&c);
}
