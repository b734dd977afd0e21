// The music clock and transport keys against SDL's dummy audio driver.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <SDL2/SDL.h>
#include "drux_window.h"
#include "music.h"
#include "plat_audio.h"

namespace {

// A 40-second stereo tone encoded with lame, made once per run.
std::string makeTestMp3()
{
  static std::string path;
  if (!path.empty()) return path;
  char dir[] = "/tmp/musicclockXXXXXX";
  path = std::string(mkdtemp(dir)) + "/tone.mp3";
  std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + std::string(dir) + "/tone.wav synth 40 sine 220 vol 0.3 && " +
                    "lame --quiet -b 128 " + dir + "/tone.wav " + path;
  if (system(cmd.c_str()) != 0) path.clear();
  return path;
}

class MusicClock : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(SDL_Init(0), 0);
    std::string mp3 = makeTestMp3();
    ASSERT_FALSE(mp3.empty()) << "sox and lame are needed to make the test tune";
    ASSERT_EQ(platAudioInit(-1, 44100, nullptr), 1);
    musicStream = platStreamCreateFile(mp3.c_str());
    ASSERT_NE(musicStream, 0u);
    platAudioStart();
  }
  void SetUp() override
  {
    platChannelPause(musicStream);
    musicSeekRow(musicStream, 0);
  }
  static void key(uint32_t message, uintptr_t vk)
  {
    druxLastMessage = druxMessage{message, vk, 1};
    musicKey();
  }
};

TEST_F(MusicClock, StreamHasTheFilesLength)
{
  double seconds = platChannelBytes2Seconds(musicStream, platChannelGetLength(musicStream));
  // Gapless decoding gives back the 40 s that were encoded.
  EXPECT_NEAR(seconds, 40.0, 0.01);
}

TEST_F(MusicClock, RowsFollowWallTimeWithoutRunningBackwards)
{
  platChannelPlay(musicStream, 0);
  Uint64 t0 = SDL_GetPerformanceCounter();
  double first = musicRow(musicStream), last = first;
  int backwards = 0;
  while ((SDL_GetPerformanceCounter() - t0) < SDL_GetPerformanceFrequency() * 1.0) {
    double r = musicRow(musicStream);
    if (r < last) backwards++;
    last = r;
    SDL_Delay(1);
  }
  double wall = (double)(SDL_GetPerformanceCounter() - t0) / SDL_GetPerformanceFrequency();
  EXPECT_EQ(backwards, 0);
  // 28/3 rows per second. The margin allows for a starved audio thread on a
  // busy machine; a clock at a wrong rate or standing still is far outside it.
  EXPECT_NEAR(last - first, wall * 28.0 / 3.0, 3.0);
  EXPECT_TRUE(musicIsPlaying(musicStream));
}

TEST_F(MusicClock, PauseFreezesAndResumeContinues)
{
  platChannelPlay(musicStream, 0);
  SDL_Delay(200);
  key(WM_KEYDOWN, VK_SPACE);
  EXPECT_FALSE(musicIsPlaying(musicStream));
  double a = musicRow(musicStream);
  SDL_Delay(150);
  EXPECT_EQ(musicRow(musicStream), a);
  key(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(musicIsPlaying(musicStream));
  SDL_Delay(200);
  double b = musicRow(musicStream);
  EXPECT_GE(b, a);
  EXPECT_GT(b, a + 0.5);
}

TEST_F(MusicClock, SeekLandsOnTheRowAsked)
{
  for (int row : {0, 1, 100, 173, 300}) {
    musicSeekRow(musicStream, row);
    double r = musicRow(musicStream);
    EXPECT_EQ(floor(r), row);
    EXPECT_NEAR(r, row + 0.001, 0.0005);
  }
}

TEST_F(MusicClock, TransportKeysSeekAndOthersDoNothing)
{
  musicSeekRow(musicStream, 100);
  const struct {
    uint32_t message;
    uintptr_t vk;
    int row;
  } steps[] = {
      {WM_KEYDOWN, VK_NEXT, 116}, {WM_KEYDOWN, VK_PRIOR, 100}, {WM_KEYDOWN, VK_UP, 99},
      {WM_KEYDOWN, VK_DOWN, 100}, {WM_KEYDOWN, VK_LEFT, 100},  {WM_KEYDOWN, 'A', 100},
      {WM_KEYUP, VK_NEXT, 100},   {WM_KEYUP, VK_SPACE, 100},   {WM_CLOSE, VK_NEXT, 100},
  };
  for (auto s : steps) {
    key(s.message, s.vk);
    EXPECT_EQ(floor(musicRow(musicStream)), s.row) << s.message << " " << s.vk;
    EXPECT_FALSE(musicIsPlaying(musicStream)) << "seeking keeps the paused state";
  }
}

TEST_F(MusicClock, SeekingBeforeTheStartClampsAndPastTheEndStops)
{
  musicSeekRow(musicStream, 5);
  key(WM_KEYDOWN, VK_PRIOR);
  EXPECT_EQ(floor(musicRow(musicStream)), 0);
  musicSeekRow(musicStream, 100000);
  double end = 40.0 * 28.0 / 3.0;
  EXPECT_NEAR(musicRow(musicStream), end, 0.01);
  platChannelPlay(musicStream, 0);
  EXPECT_FALSE(musicIsPlaying(musicStream));
}

TEST_F(MusicClock, PlayingOutTheStreamStaysAtItsEnd)
{
  // Space on a stream that has played to its end resumes from the end,
  // not from the row of the last seek.
  musicSeekRow(musicStream, 370);   // 0.36 s before the end
  platChannelPlay(musicStream, 0);
  Uint64 t0 = SDL_GetPerformanceCounter();
  while (musicIsPlaying(musicStream) && SDL_GetPerformanceCounter() - t0 < SDL_GetPerformanceFrequency() * 5)
    SDL_Delay(5);
  ASSERT_FALSE(musicIsPlaying(musicStream));
  double end = 40.0 * 28.0 / 3.0;
  EXPECT_NEAR(musicRow(musicStream), end, 0.01);
  key(WM_KEYDOWN, VK_SPACE);
  EXPECT_FALSE(musicIsPlaying(musicStream));
  EXPECT_NEAR(musicRow(musicStream), end, 0.01);
  // A seek back from there plays again.
  key(WM_KEYDOWN, VK_PRIOR);
  key(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(musicIsPlaying(musicStream));
  EXPECT_GE(musicRow(musicStream), floor(end) - 16);
}

}  // namespace
