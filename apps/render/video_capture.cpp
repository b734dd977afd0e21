/*
 * Makes a video with two ffmpeg runs. captureVideo draws each frame and pipes it to an encoder
 * that writes a silent temporary file, then mux joins that file with the matching stretch of
 * soundtrack into the final output. The encoder must finish before mux reads its file. Ctrl+C only
 * ends the frame loop, so the frames already sent still become a playable video, and the temporary
 * file is removed on each path after the encoder has finished.
 */
#include <stdio.h>
#include <vector>
#include "data_paths.h"     // SOUNDTRACK_PATH
#include "drux_window.h"   // druxScreenWidth, druxScreenHeight
#include "frame_clock.h"
#include "plat_clock.h"
#include "plat_console.h"  // platCatchInterrupt, platInterrupted
#include "plat_path.h"     // platAbsolutePath, platRemoveFile
#include "plat_process.h"
#include "progress.h"
#include "render_session.h"
#include "show.h"
#include "video_capture.h"

// Returns 1 in every case, so callers can report and return in one statement.
static int reportChildFailure(const char *step, int status)
{
  if (platProcessSignal(status))
    fprintf(stderr, "quenzal-render: ffmpeg (%s) ended by signal %d\n", step, platProcessSignal(status));
  else
    fprintf(stderr, "quenzal-render: ffmpeg (%s) failed with exit status %d\n", step, status);
  return 1;
}

// Raw RGBA frames on standard input, turned upright and encoded; no sound.
static int startEncoder(PlatProcess *c, const char *ffmpeg, const RenderOptions &o, int w, int h,
                        const char *videoPath)
{
  char size[32], rate[32], crf[16];
  snprintf(size, sizeof(size), "%dx%d", w, h);
  // Nine significant digits keep fractional rates such as 29.97 intact.
  snprintf(rate, sizeof(rate), "%.9g", o.fps);
  snprintf(crf, sizeof(crf), "%d", o.crf);
  // The input options must match what readFrame delivers: tightly packed RGBA of exactly this
  // size, since raw video carries no header. vflip is needed because the rows arrive bottom first.
  const char *argv[] = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                        "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", rate,
                        "-i", "pipe:0",
                        "-vf", "vflip", "-c:v", "libx264", "-preset", o.preset, "-crf", crf,
                        "-pix_fmt", "yuv420p", "-an", "-f", "mp4", videoPath, nullptr};
  return platProcessStart(c, ffmpeg, argv, 1);
}

// The soundtrack from the first frame's moment for exactly the video's
// length (padded with silence should the range pass its end).
static int mux(const char *ffmpeg, const char *videoPath, const char *soundtrack, double startSeconds,
               double seconds, const char *out)
{
  char start[32], length[32], pad[64];
  snprintf(start, sizeof(start), "%.6f", startSeconds);
  snprintf(length, sizeof(length), "%.6f", seconds);
  snprintf(pad, sizeof(pad), "apad=whole_dur=%.6f", seconds);
  // Options before an -i apply to that input, so -ss and the first -t cut the soundtrack only,
  // while the second -t limits the output. The picture is copied without a second encoding.
  const char *argv[] = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                        "-i", videoPath, "-ss", start, "-t", length, "-i", soundtrack,
                        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-af", pad, "-t", length,
                        "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", out, nullptr};
  PlatProcess c;
  if (!platProcessStart(&c, ffmpeg, argv, 0)) {
    fprintf(stderr, "quenzal-render: cannot start %s: %s\n", ffmpeg, platProcessError());
    return 1;
  }
  int status = platProcessFinish(&c);
  return status == 0 ? 0 : reportChildFailure("mux", status);
}

int captureVideo(const RenderOptions &o)
{
  char ffmpeg[4096];
  if (!platFindProgram("ffmpeg", ffmpeg, sizeof(ffmpeg))) {
    char hint[128];
    platProgramHint(hint, sizeof(hint), "ffmpeg", "ffmpeg");
    fprintf(stderr, "quenzal-render: ffmpeg not found on PATH; %s\n", hint);
    return 1;
  }
  char out[4096], videoPath[4200], soundtrack[4200];
  if (!platAbsolutePath(o.out, out, sizeof(out))) {
    fprintf(stderr, "quenzal-render: output path too long\n");
    return 1;
  }
  // The temporary file sits beside the output: clip.mp4 is built from clip.mp4.video.mp4.
  snprintf(videoPath, sizeof(videoPath), "%s.video.mp4", out);

  FrameClock clock = frameClockFor(o.from, o.to, o.fps);
  renderStart(o.width, o.height, o.aspect, 0);
  // Start-up made the data directory the current one.
  if (!platAbsolutePath(SOUNDTRACK_PATH, soundtrack, sizeof(soundtrack))) return 1;
  int w = druxScreenWidth, h = druxScreenHeight;

  // Set before the encoder starts, so that an interrupt is seen by the loop's platInterrupted
  // test.
  platCatchInterrupt();
  PlatProcess encoder;
  if (!startEncoder(&encoder, ffmpeg, o, w, h, videoPath)) {
    fprintf(stderr, "quenzal-render: cannot start %s: %s\n", ffmpeg, platProcessError());
    renderStop();
    return 1;
  }

  fprintf(stderr, "quenzal-render: %d frames of %dx%d at %g fps, demo time %g to %g, into %s\n", clock.frames, w,
          h, o.fps, o.from, o.to, out);
  std::vector<unsigned char> pixels;
  Progress progress;
  progressStart(&progress, clock.frames);
  int done = 0, broken = 0;
  char why[256] = "";
  while (done < clock.frames && !platInterrupted()) {
    showDrawAt(frameTime(clock, done), frameRow(clock, done));
    readFrame(pixels);
    if (!platProcessWrite(&encoder, pixels.data(), pixels.size())) {
      broken = 1;
      // The message is copied at once, because later process calls come before it is printed.
      snprintf(why, sizeof(why), "%s", platProcessError());
      break;
    }
    // Counted only after a complete write, so done is the number of frames the encoder was given
    // in full.
    done++;
    progressUpdate(&progress, done);
  }
  progressFinish(&progress, done);
  renderStop();

  // Runs on both the normal and the broken path, so the encoder's exit status is known before any
  // message about it.
  int status = platProcessFinish(&encoder);
  // A failed write makes the capture fail even if the encoder itself reports status 0.
  if (broken) {
    fprintf(stderr, "quenzal-render: ffmpeg stopped taking frames after %d (%s)\n", done, why);
    if (status != 0) reportChildFailure("encoder", status);
    platRemoveFile(videoPath);
    return 1;
  }
  if (status != 0) {
    platRemoveFile(videoPath);
    return reportChildFailure("encoder", status);
  }
  // Without a frame there is no picture to mux, so this ends before a zero length reaches ffmpeg.
  if (done == 0) {
    fprintf(stderr, "quenzal-render: stopped before the first frame; no video written\n");
    platRemoveFile(videoPath);
    return platInterrupted() ? CAPTURE_INTERRUPTED_EXIT : 1;
  }

  // Based on the frames sent, not those planned, so the sound of an interrupted capture ends with
  // its picture: 150 frames at 60 fps give 2.5 seconds.
  double seconds = done / o.fps;
  int failed = mux(ffmpeg, videoPath, soundtrack, clock.startSeconds, seconds, out);
  platRemoveFile(videoPath);
  if (failed) return 1;
  // Wall time up to the finished file, so the encoder's tail counts too.
  double wall = platWallSeconds() - progress.start;
  fprintf(stderr, "quenzal-render: wrote %s: %d frames, %.3f s, in %.1f s (%.2f frames/s)%s\n", out, done,
          seconds, wall, wall > 0.0 ? done / wall : 0.0, platInterrupted() ? ", stopped by Ctrl+C" : "");
  return platInterrupted() ? CAPTURE_INTERRUPTED_EXIT : 0;
}
