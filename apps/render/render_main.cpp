// quenzal-render: the demo without dialog, pause or audio, rendered off
// line: PNG frames, a video with the soundtrack, or a benchmark.
//
//   quenzal-render [--size WxH] [--aspect 16:9] --time T --out frame.png
//   quenzal-render [--size WxH] --times T1,T2,... --out DIR      (DIR/T.png)
//   quenzal-render [--size WxH] --from A --to B --fps N [--out DIR]
//        frames at the music's moments A + n / N seconds until B (demo
//        times A, B), DIR/frame_00000.png ...; without --out nothing is
//        written. The median, mean and worst frame times go to stdout.
//   quenzal-render [--size WxH] --video FILE.mp4 [--fps 60] [--from A] [--to B]
//   quenzal-render [--size WxH] --bench [--steps 4] [--stages]
//   quenzal-render [--size WxH] --play [--from A] [--to B] [--full-quality]
//        the demo's own loop on the playing music; frame rate, render
//        scale and lag behind the music to stdout
//   quenzal-render [--size WxH] --info
//   quenzal-render --version
// --scale F draws any of them at F of the size (1/4 to 1), stretched.
#include <stdio.h>
#include "bench.h"
#include "play.h"
#include "render_info.h"
#include "render_options.h"
#include "render_session.h"   // renderUseScale
#include "stills.h"
#include "version.h"
#include "video_capture.h"

int main(int argc, char **argv)
{
  RenderOptions o;
  char why[256];
  int stages = takeStagesFlag(&argc, argv);
  if (!parseRenderOptions(argc, argv, &o, why, sizeof(why))) {
    fprintf(stderr, "quenzal-render: %s\n", why);
    printRenderUsage(stderr);
    return 2;
  }
  if (stages && o.mode != RENDER_BENCH) {
    fprintf(stderr, "quenzal-render: --stages goes with --bench\n");
    return 2;
  }
  renderUseScale(o.scale);
  switch (o.mode) {
  case RENDER_STILL:
  case RENDER_STILLS: return renderStills(o);
  case RENDER_SEQUENCE: return renderSequence(o);
  case RENDER_VIDEO: return captureVideo(o);
  case RENDER_BENCH: return runBench(o, stages);
  case RENDER_PLAY: return runPlay(o);
  case RENDER_INFO: return renderInfo(o);
  case RENDER_HELP: printRenderUsage(stdout); return 0;
  case RENDER_VERSION: printf("quenzal-render %s\n", quenzalVersion()); return 0;
  }
  return 2;
}
