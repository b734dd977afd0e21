// The main loop's quit rules on the real start-up path (headless window,
// dummy audio): the end time, Escape and closing the window each end it
// with exit code 0.
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <SDL2/SDL.h>
#include "drux_core.h"
#include "drux_window.h"
#include "music.h"
#include "show.h"

namespace {

// A working directory whose data/ links to the project's files, with a
// quiet test tune as long as the demo in place of the soundtrack.
std::string makeRunDir()
{
  char tmpl[] = "/tmp/apptestXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string data = dir + "/data";
  std::string cmd = "mkdir -p " + data + " && for f in " QZ_SOURCE_DIR "/data/*; do ln -s \"$f\" " + data +
                    "/; done; rm -f " + data + "/soundtrack.mp3; sox -n -r 44100 -c 2 -b 16 " + dir +
                    "/t.wav synth 215 sine 330 vol 0.2 && lame --quiet -b 32 -m m " + dir + "/t.wav " + data +
                    "/soundtrack.mp3";
  if (system(cmd.c_str()) != 0) return "";
  return dir;
}

// The show up to its first frame, in a small window and without the pause.
void startHeadless(const std::string &dir)
{
  if (chdir(dir.c_str()) != 0) exit(3);
  ShowConfig c = {};
  c.width = 160;
  c.height = 90;
  c.skipPause = 1;
  showStart(&c);
  showTurnsUntil(SHOW_PLAYING);
}

// The native loop from where the show stands: rounds until the end, then
// the shutdown; the exit code.
int runLoop(void)
{
  while (showLoopTurn() != SHOW_IS_OVER) {
  }
  showStop();
  return 0;
}

void pushKey(SDL_Keycode sym)
{
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
}

class MainLoop : public ::testing::Test {
protected:
  static std::string dir;
  static void SetUpTestSuite()
  {
    dir = makeRunDir();
    ASSERT_FALSE(dir.empty());
  }
};
std::string MainLoop::dir;

TEST_F(MainLoop, EndsAtTheEndTime)
{
  EXPECT_EXIT(
      {
        startHeadless(dir);
        // Past row 1992 the next frame is the last.
        musicSeekRow(musicStream, 1992);
        int frames = 0;
        while (!druxQuit && frames < 100) {
          showTurn();
          frames++;
        }
        if (frames != 1) exit(4);
        exit(runLoop());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MainLoop, EscapeEndsIt)
{
  EXPECT_EXIT(
      {
        startHeadless(dir);
        pushKey(SDLK_ESCAPE);
        int rc = runLoop();
        exit(druxQuit >= 1 ? rc : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MainLoop, ClosingTheWindowEndsIt)
{
  EXPECT_EXIT(
      {
        startHeadless(dir);
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
        exit(runLoop());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MainLoop, PausedMusicHoldsTheFrameAndKeepsRunning)
{
  EXPECT_EXIT(
      {
        startHeadless(dir);
        musicPause(musicStream, 1);
        double r = musicRow(musicStream);
        for (int i = 0; i < 5; i++) showTurn();
        if (musicRow(musicStream) != r || druxQuit) exit(6);
        pushKey(SDLK_ESCAPE);
        exit(runLoop());
      },
      ::testing::ExitedWithCode(0), "");
}

// Each transport key acts once, from its own message: a message that never
// reaches the window procedure (here the quit request) must not replay the
// Space before it.
TEST_F(MainLoop, AKeyActsOnceAndOtherMessagesReplayNothing)
{
  EXPECT_EXIT(
      {
        startHeadless(dir);
        pushKey(SDLK_SPACE);
        while (showLoopTurn() == SHOW_DID_MESSAGE) {
        }
        if (musicIsPlaying(musicStream)) exit(7);   // Space paused it
        platPostQuitMessage(0);
        while (showLoopTurn() == SHOW_DID_MESSAGE) {
        }
        if (!druxQuit) exit(8);
        exit(musicIsPlaying(musicStream) ? 9 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without data/ in the working folder, beside the program or above it, the
// program stops at once and says where it looked.
TEST_F(MainLoop, NoDataFolderSaysWhereItLooked)
{
  EXPECT_EXIT(
      {
        char pattern[] = "/tmp/quenzal-nodata-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) exit(3);
        ShowConfig c = {};
        exit(showRun(&c));
      },
      ::testing::ExitedWithCode(1),
      "DRUX error: data folder not found: looked for data/ in the working folder, .*/tests/data and "
      ".*/tests/\\.\\./data");
}

TEST_F(MainLoop, MissingSoundtrackIsFatalWithCodeOne)
{
  std::string broken = dir + "/broken";
  std::string cmd = "mkdir -p " + broken + "/data && cp -rs " + dir + "/data/. " + broken + "/data/ && rm " + broken +
                    "/data/soundtrack.mp3";
  ASSERT_EQ(system(cmd.c_str()), 0);
  EXPECT_EXIT(startHeadless(broken), ::testing::ExitedWithCode(1), "error opening tune");
}

// At exit after a fatal error: the window must be gone and SDL shut down,
// which gives the desktop back.
void reportWhatIsLeft(void)
{
  fprintf(stderr, "at exit: window %s, video %s\n", druxWindow ? "open" : "closed",
          SDL_WasInit(SDL_INIT_VIDEO) ? "running" : "shut down");
}

TEST_F(MainLoop, NoAudioDeviceIsFatalAndClosesTheWindow)
{
  EXPECT_EXIT(
      {
        // A driver that does not exist stands for a machine without sound.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        atexit(reportWhatIsLeft);
        startHeadless(dir);
        fprintf(stderr, "the music started\n");
        exit(0);
      },
      ::testing::ExitedWithCode(1),
      "DRUX error: failed to init bass: SDL audio: .*no-such-driver.*\nat exit: window closed, video shut down\n$");
}

// The soundtrack damaged in turn: each is refused at the music start with
// the file and the reason, never played into a frozen picture.
struct TuneFault {
  const char *name;
  const char *damage;    // shell command run in the copy's data/
  const char *message;   // expected on stderr
};

const TuneFault tuneFaults[] = {
  {"missing", "rm soundtrack.mp3",
   "DRUX error: error opening tune data/soundtrack.mp3: it cannot be opened \\(No such file or directory\\)"},
  {"empty", ": > soundtrack.mp3", "DRUX error: error opening tune data/soundtrack.mp3: it holds no MP3 audio"},
  {"not_mp3", "head -c 100000 /dev/zero > soundtrack.mp3",
   "DRUX error: error opening tune data/soundtrack.mp3: it holds no MP3 audio"},
  // A WAV file renamed: libmpg123 alone finds a second of "frames" in it.
  {"wav", "sox -n -r 44100 -c 2 -b 16 -t wav soundtrack.mp3 synth 3 sine 440 vol 0.1",
   "DRUX error: error opening tune data/soundtrack.mp3: it is not MP3 audio but a WAV file"},
  // Half of the test tune still decodes, but ends halfway through the show.
  {"half", "head -c $(( $(stat -L -c %s soundtrack.mp3) / 2 )) soundtrack.mp3 > t && mv t soundtrack.mp3",
   "DRUX error: error opening tune data/soundtrack.mp3: it lasts 10[0-9]\\.[0-9] s, the show needs 213\\.4 s"},
};

class DamagedTune : public MainLoop, public ::testing::WithParamInterface<TuneFault> {};

TEST_P(DamagedTune, IsRefusedNamingTheFile)
{
  const TuneFault &f = GetParam();
  std::string broken = dir + "/" + f.name;
  std::string cmd = "rm -rf " + broken + " && mkdir -p " + broken + "/data && cp -rs " + dir + "/data/. " + broken +
                    "/data/ && cd " + broken + "/data && rm soundtrack.mp3 && cp " + dir +
                    "/data/soundtrack.mp3 . && " + f.damage;
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  EXPECT_EXIT(
      {
        startHeadless(broken);
        fprintf(stderr, "the music started\n");
        exit(0);
      },
      ::testing::ExitedWithCode(1), f.message);
}

INSTANTIATE_TEST_SUITE_P(Each, DamagedTune, ::testing::ValuesIn(tuneFaults),
                         [](const ::testing::TestParamInfo<TuneFault> &i) { return std::string(i.param.name); });

}  // namespace
