// The music clock and transport keys against SDL's dummy audio driver,
// the stream at other device rates, the lock around the stream's state and
// the MP3 decoding beneath it.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>   // mkdir
#include <atomic>
#include <string>
#include <thread>
#include <SDL2/SDL.h>
#include "drux_window.h"
#include "music.h"
#include "plat_audio.h"
#include "plat_audio_device.h"   // the device lock the stream must take
#include "plat_clock.h"
#include "plat_mp3.h"

namespace {

// The run's scratch directory.
std::string testDir()
{
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/musicclockXXXXXX";
    dir = mkdtemp(name);
  }
  return dir;
}

// A 40-second stereo 220 Hz tone at 44100 Hz encoded with lame, made once
// per run.
std::string makeTestMp3()
{
  static std::string path;
  if (!path.empty()) return path;
  std::string dir = testDir();
  path = dir + "/tone.mp3";
  std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + dir + "/tone.wav synth 40 sine 220 vol 0.3 && " +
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
  static void TearDownTestSuite()
  {
    platStreamFree(musicStream);
    musicStream = 0;
    platAudioFree();
  }
  void SetUp() override
  {
    platChannelPause(musicStream);
    musicSeekRow(musicStream, 0);
  }
  static void key(uint32_t message, uintptr_t vk) { musicKey(message, vk); }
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
  // The pause holds the row being heard, not the one the device has been
  // handed (a block or two ahead, 0.2 to 0.45 rows here).
  double t0 = platWallSeconds();
  double before = musicRow(musicStream);
  key(WM_KEYDOWN, VK_SPACE);
  double a = musicRow(musicStream);
  double between = (platWallSeconds() - t0) * 28.0 / 3.0;
  EXPECT_FALSE(musicIsPlaying(musicStream));
  EXPECT_GE(a, before);
  EXPECT_LE(a - before, between + 0.1) << "the pause jumped ahead";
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

TEST_F(MusicClock, SeekWhilePlayingReadsBackExactlyAndGoesOn)
{
  platChannelPlay(musicStream, 0);
  SDL_Delay(100);
  for (int row : {50, 200, 120}) {
    musicSeekRow(musicStream, row);
    EXPECT_NEAR(musicRow(musicStream), row + 0.001, 0.0005) << row;
    // The device still plays what it queued before the seek: the clock
    // holds at the row, then goes on from it.
    double last = musicRow(musicStream);
    for (int i = 0; i < 60; i++) {
      SDL_Delay(5);
      double r = musicRow(musicStream);
      EXPECT_GE(r, last) << row;
      last = r;
    }
    EXPECT_GT(last, row + 0.5) << row;
    EXPECT_LT(last, row + 4.0) << row;
  }
  EXPECT_TRUE(musicIsPlaying(musicStream));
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

// Every call that reads or writes what the device thread touches waits for
// the device lock: run from another thread while the test holds the lock,
// it must not finish until the lock is let go.
TEST_F(MusicClock, StreamCallsWaitForTheDeviceLock)
{
  const struct {
    const char *name;
    void (*call)(void);
  } calls[] = {
      {"platChannelIsActive", [] { platChannelIsActive(musicStream); }},
      {"platChannelGetPosition", [] { platChannelGetPosition(musicStream); }},
      {"platChannelPlay", [] { platChannelPlay(musicStream, 0); }},
      {"platChannelSetPosition", [] { platChannelSetPosition(musicStream, 4 * 44100); }},
      {"platChannelPause", [] { platChannelPause(musicStream); }},
  };
  for (auto c : calls) {
    std::atomic<int> done(0);
    platAudioDeviceLock();
    std::thread caller([&] {
      c.call();
      done = 1;
    });
    // Long enough for an unguarded call to finish many times over.
    SDL_Delay(50);
    int finishedWhileLocked = done;
    platAudioDeviceUnlock();
    caller.join();
    EXPECT_EQ(finishedWhileLocked, 0) << c.name << " ran without the device lock";
    EXPECT_EQ(done, 1) << c.name;
  }
  EXPECT_EQ(floor(musicRow(musicStream)), floor(28.0 / 3.0)) << "the calls took effect in order";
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

// The stream at a device rate other than the file's: it is decoded at the
// device's rate, so the tone keeps its pitch, and positions count frames at
// that rate, so the clock keeps the time of the 44100 Hz stream.
class DeviceRate : public ::testing::TestWithParam<int> {
protected:
  PlatStream stream = 0;
  void SetUp() override
  {
    ASSERT_EQ(SDL_Init(0), 0);
    std::string mp3 = makeTestMp3();
    ASSERT_FALSE(mp3.empty()) << "sox and lame are needed to make the test tune";
    ASSERT_EQ(platAudioInit(-1, GetParam(), nullptr), 1);
    stream = platStreamCreateFile(mp3.c_str());
    ASSERT_NE(stream, 0u) << platAudioError();
    platAudioStart();
  }
  void TearDown() override
  {
    platStreamFree(stream);
    platAudioFree();
  }
  double seconds(void) { return platChannelBytes2Seconds(stream, platChannelGetPosition(stream)); }
};

TEST_P(DeviceRate, PositionsAreFramesAtTheDeviceRate)
{
  const int rate = GetParam();
  EXPECT_EQ(platChannelSeconds2Bytes(stream, 1.0), 4 * rate);
  EXPECT_DOUBLE_EQ(platChannelBytes2Seconds(stream, 4 * rate), 1.0);
  // The same length as at the file's own rate, within two frames.
  int16_t *samples = nullptr;
  int64_t frames44 = 0;
  char why[256];
  ASSERT_EQ(platMp3Decode(makeTestMp3().c_str(), 44100, &samples, &frames44, why, sizeof(why)), 1) << why;
  free(samples);
  double seconds44 = frames44 / 44100.0;
  double length = platChannelBytes2Seconds(stream, platChannelGetLength(stream));
  EXPECT_NEAR(length, seconds44, 2.0 / rate);
  EXPECT_NEAR(platChannelGetLength(stream) / 4.0, seconds44 * rate, 2.0);
  for (double at : {0.0, 1.0, 7.5, 12.345, 39.0}) {
    platChannelSetPosition(stream, platChannelSeconds2Bytes(stream, at));
    EXPECT_NEAR(seconds(), at, 0.5 / rate) << "seek to " << at << " s";
  }
}

TEST_P(DeviceRate, PlaybackKeepsWallTime)
{
  platChannelSetPosition(stream, platChannelSeconds2Bytes(stream, 5.0));
  platChannelPlay(stream, 0);
  double t0 = platWallSeconds(), first = seconds(), last = first;
  int backwards = 0;
  while (platWallSeconds() - t0 < 2.0) {
    SDL_Delay(5);
    double s = seconds();
    if (s < last) backwards++;
    last = s;
  }
  double wall = platWallSeconds() - t0;
  EXPECT_EQ(backwards, 0);
  // The dummy driver cannot hand out samples faster than wall time (it
  // sleeps a whole block's time, rounded down to milliseconds, per block),
  // so the clock stays within a few percent above it; a stream at the
  // wrong rate is 8.8% off. Below, allow for a starved audio thread.
  EXPECT_LT(last - first, wall * 1.03 + 0.03);
  EXPECT_GT(last - first, wall - 0.3);
}

INSTANTIATE_TEST_SUITE_P(Rates, DeviceRate, ::testing::Values(32000, 48000));

// The decoder beneath the stream.
int downCrossings(const int16_t *samples, int64_t from, int64_t to)
{
  // Hysteresis keeps coding noise near zero from counting twice.
  int crossings = 0, high = 0;
  for (int64_t i = from; i < to; i++) {
    int left = samples[i * 2];
    if (left > 1000) high = 1;
    if (high && left < -1000) {
      crossings++;
      high = 0;
    }
  }
  return crossings;
}

TEST(Mp3Decode, KeepsLengthAndPitchAtEveryRate)
{
  std::string mp3 = makeTestMp3();
  ASSERT_FALSE(mp3.empty());
  for (int rate : {22050, 44100, 48000}) {
    int16_t *samples = nullptr;
    int64_t frames = 0;
    char why[256] = "";
    ASSERT_EQ(platMp3Decode(mp3.c_str(), rate, &samples, &frames, why, sizeof(why)), 1) << rate << ": " << why;
    EXPECT_STREQ(why, "");
    // Gapless: the 40 s that were encoded, nothing of the coder's padding.
    EXPECT_NEAR(frames, 40 * rate, 2) << rate;
    // Ten seconds of a 220 Hz tone.
    EXPECT_NEAR(downCrossings(samples, rate, 11 * rate), 2200, 2) << rate;
    free(samples);
  }
}

TEST(Mp3Decode, RefusesWithTheReason)
{
  std::string dir = testDir();
  ASSERT_EQ(mkdir((dir + "/folder.mp3").c_str(), 0755), 0);
  // 31 minutes: one minute without a header, repeated (MP3 frames stand
  // alone, so the copies play on one after another).
  std::string make = "cd " + dir + " && : > empty.mp3 && head -c 100000 /dev/zero > zeros.mp3 && " +
                     "sox -n -r 8000 -c 1 -b 16 minute.wav synth 60 sine 220 vol 0.1 && " +
                     "lame --quiet -t -b 8 minute.wav minute.mp3 && " +
                     "for i in $(seq 31); do cat minute.mp3; done > long.mp3 && " +
                     // Other audio files under an .mp3 name.
                     "cp minute.wav wav.mp3 && sox minute.wav -t ogg ogg.mp3 trim 0 2 && " +
                     "sox minute.wav -t flac flac.mp3 trim 0 2 && sox minute.wav -t aiff aiff.mp3 trim 0 2";
  ASSERT_EQ(system(make.c_str()), 0) << make;
  const struct {
    const char *file;
    const char *why;
  } faults[] = {
      {"missing.mp3", "cannot be opened (No such file or directory)"},
      {"folder.mp3", "cannot be opened (Is a directory)"},
      {"empty.mp3", "holds no MP3 audio"},
      {"zeros.mp3", "holds no MP3 audio"},
      {"long.mp3", "is longer than 30 minutes"},
      {"wav.mp3", "is not MP3 audio but a WAV file"},
      {"ogg.mp3", "is not MP3 audio but an Ogg file"},
      {"flac.mp3", "is not MP3 audio but a FLAC file"},
      {"aiff.mp3", "is not MP3 audio but an AIFF file"},
  };
  for (auto f : faults) {
    int16_t *samples = nullptr;
    int64_t frames = -1;
    char why[256] = "";
    EXPECT_EQ(platMp3Decode((dir + "/" + f.file).c_str(), 44100, &samples, &frames, why, sizeof(why)), 0) << f.file;
    EXPECT_STREQ(why, f.why) << f.file;
    EXPECT_EQ(samples, nullptr) << f.file;
    EXPECT_EQ(frames, -1) << f.file;
  }
  // A minute of the same decodes: the length was what was refused. (With
  // no header, the coder's padding of up to two MP3 frames stays in.)
  int16_t *samples = nullptr;
  int64_t frames = 0;
  char why[256];
  ASSERT_EQ(platMp3Decode((dir + "/minute.mp3").c_str(), 8000, &samples, &frames, why, sizeof(why)), 1) << why;
  EXPECT_GE(frames, 60 * 8000);
  EXPECT_LE(frames, 60 * 8000 + 2 * 1152);
  free(samples);
}

}  // namespace
