// The renderer's command line: a table of lines, each either a mode with
// its settings and defaults, or refused.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "music.h"   // DEMO_END_TIME
#include "render_options.h"
#include "show.h"   // showParseSize

namespace {

// Puts a program name in front, since argv[0] is not an option. The array has no closing null
// pointer, so the parser has to go by the count alone. The text in why is dropped; only the
// verdict matters here.
int parse(const std::vector<const char *> &args, RenderOptions *o)
{
  std::vector<char *> argv;
  argv.push_back((char *)"quenzal-render");
  for (const char *a : args) argv.push_back((char *)a);
  char why[256];
  return parseRenderOptions((int)argv.size(), argv.data(), o, why, sizeof(why));
}

// The reasons range from a missing value or companion option to settings that are fine elsewhere
// but do not go with the mode: --video takes --fps, yet --play refuses it.
TEST(RenderOptions, Refused)
{
  const std::vector<std::vector<const char *>> lines = {
    {},
    {"--time", "4"},                                    // no --out
    {"--times", "1,2,x", "--out", "d"},
    {"--from", "1", "--to", "2"},                       // no --fps
    {"--from", "2", "--to", "2", "--fps", "25"},        // empty range
    {"--video", "a.mp4", "--bench"},                    // two modes
    {"--video", "a.mp4", "--size", "161x90"},           // odd width
    {"--video", "a.mp4", "--size", "160x91"},           // odd height
    {"--video", "a.mp4", "--from", "-1"},
    {"--video", "a.mp4", "--from", "5", "--to", "4"},
    {"--video", "a.mp4", "--fps", "0"},
    {"--video", "a.mp4", "--crf", "52"},
    {"--video"},
    {"--bench", "--steps", "0"},
    {"--info", "--size", "8x8"},
    {"--time", "4", "--out", "x.png", "--from", "3"},
    {"--frobnicate", "1"},
    {"--play", "--bench"},                              // two modes
    {"--play", "--out", "d"},                           // --play writes nothing
    {"--play", "--fps", "30"},                          // it goes at the music's pace
    {"--play", "--from", "-1"},
    {"--play", "--from", "31.125"},                     // nothing left to play
    {"--play", "--from", "5", "--to", "4"},
    {"--play", "--to", "0"},
    {"--full-quality", "--bench"},                      // only --play has the controller
    {"--full-quality", "--time", "1", "--out", "x.png"},
    {"--bench", "--scale", "0.2"},                      // below a quarter
    {"--bench", "--scale", "1.5"},
    {"--bench", "--scale", "0"},
    {"--bench", "--scale", "x"},
    {"--bench", "--scale", "nan"},
    {"--bench", "--scale", "inf"},
    {"--play", "--scale", "1/5"},
    {"--play", "--scale", "3/0"},
    {"--play", "--scale", "-1/2"},
    {"--info", "--scale", "0.5"},                       // no frames to scale
    {"--play", "--scale"},
  };
  for (const auto &line : lines) {
    RenderOptions o;
    std::string text;
    for (const char *a : line) text += std::string(a) + " ";
    EXPECT_FALSE(parse(line, &o)) << text;
  }
}

// --size as every program reads it (the renderer, the editing build, the
// page's program): both sides 16 to 8192, nothing after them.
TEST(RenderOptions, SizeOnEveryProgramsCommandLine)
{
  // The cases hold both limits from each side: 16 and 8192 are taken, 15 and 8193 refused, for
  // width and height separately.
  struct Case { const char *text; int width, height; };   // 0 x 0: refused
  const Case cases[] = {
      {"16x16", 16, 16},       {"8192x8192", 8192, 8192}, {"1280x720", 1280, 720},
      {"15x16", 0, 0},         {"16x15", 0, 0},           {"8193x16", 0, 0},
      {"16x8193", 0, 0},       {"320x180x", 0, 0},        {"320x180 ", 0, 0},
      {"320x", 0, 0},          {"x180", 0, 0},            {"320*180", 0, 0},
      {"", 0, 0},              {"-320x180", 0, 0},
  };
  for (const Case &c : cases) {
    // -1 is a size no accepted text can give, so finding it afterwards proves that a refusal left
    // both outputs alone.
    int w = -1, h = -1;
    int ok = showParseSize(c.text, &w, &h);
    // The right side is a bool, so success has to be exactly 1, not just nonzero.
    EXPECT_EQ(ok, c.width != 0) << '"' << c.text << '"';
    EXPECT_EQ(w, ok ? c.width : -1) << '"' << c.text << "\": written only when taken";
    EXPECT_EQ(h, ok ? c.height : -1) << '"' << c.text << '"';
  }
  // With no text the call has to return 0 without writing through the null outputs.
  EXPECT_EQ(showParseSize(nullptr, nullptr, nullptr), 0);
}

// Only the mode and its file are given; the values checked after them are defaults, so changing
// one of those shows up here.
TEST(RenderOptions, VideoDefaultsToTheWholeDemoAt60)
{
  RenderOptions o;
  ASSERT_TRUE(parse({"--video", "out.mp4"}, &o));
  EXPECT_EQ(o.mode, RENDER_VIDEO);
  EXPECT_STREQ(o.out, "out.mp4");
  EXPECT_DOUBLE_EQ(o.from, 0.0);
  EXPECT_DOUBLE_EQ(o.to, DEMO_END_TIME);
  EXPECT_DOUBLE_EQ(o.fps, 60.0);
  EXPECT_EQ(o.crf, 18);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
}

// One struct serves all the parses, so each call has to start again from the defaults: nothing of
// an earlier line may stay behind.
TEST(RenderOptions, ModesWithTheirSettings)
{
  RenderOptions o;
  ASSERT_TRUE(parse({"--video", "v.mp4", "--size", "1920x1080", "--fps", "30", "--from", "21", "--to", "22.5",
                     "--aspect", "4:3", "--crf", "20", "--preset", "fast"},
                    &o));
  EXPECT_EQ(o.mode, RENDER_VIDEO);
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  EXPECT_DOUBLE_EQ(o.fps, 30.0);
  EXPECT_DOUBLE_EQ(o.from, 21.0);
  EXPECT_DOUBLE_EQ(o.to, 22.5);
  // The aspect is given as a ratio and kept as its quotient, 1.3333.
  EXPECT_FLOAT_EQ(o.aspect, 4.0f / 3.0f);
  EXPECT_EQ(o.crf, 20);
  EXPECT_STREQ(o.preset, "fast");

  ASSERT_TRUE(parse({"--bench", "--size", "1280x720"}, &o));
  EXPECT_EQ(o.mode, RENDER_BENCH);
  EXPECT_EQ(o.steps, 4);
  // The setting comes before its mode, so whether the two go together can be judged only after
  // reading on.
  ASSERT_TRUE(parse({"--steps", "16", "--bench"}, &o));
  EXPECT_EQ(o.steps, 16);

  ASSERT_TRUE(parse({"--time", "4.5", "--out", "x.png"}, &o));
  EXPECT_EQ(o.mode, RENDER_STILL);
  // 4.5 has an exact binary form, so the vectors can be compared for equality.
  EXPECT_EQ(o.times, std::vector<float>{4.5f});

  ASSERT_TRUE(parse({"--times", "1,2.5,30", "--out", "dir"}, &o));
  EXPECT_EQ(o.mode, RENDER_STILLS);
  EXPECT_EQ(o.times, (std::vector<float>{1.0f, 2.5f, 30.0f}));

  ASSERT_TRUE(parse({"--from", "1", "--to", "2", "--fps", "25"}, &o));
  // A sequence has no option of its own: the range with --fps and no other mode selects it. --out
  // may be left out, and the dir of the parse before must be gone.
  EXPECT_EQ(o.mode, RENDER_SEQUENCE);
  EXPECT_EQ(o.out, nullptr);

  ASSERT_TRUE(parse({"--info"}, &o));
  EXPECT_EQ(o.mode, RENDER_INFO);
}

TEST(RenderOptions, PlayDefaultsToTheWholeDemoWithTheControllerFree)
{
  RenderOptions o;
  ASSERT_TRUE(parse({"--play"}, &o));
  EXPECT_EQ(o.mode, RENDER_PLAY);
  EXPECT_DOUBLE_EQ(o.from, 0.0);
  EXPECT_DOUBLE_EQ(o.to, DEMO_END_TIME);
  EXPECT_EQ(o.fullQuality, 0);
  // hasScale tells a scale that was given from the default: the value may be 1 in both cases.
  EXPECT_EQ(o.hasScale, 0);
  EXPECT_EQ(o.scale, 1.0f);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.out, nullptr);

  ASSERT_TRUE(parse({"--size", "1280x720", "--play", "--from", "10", "--to", "12.5", "--full-quality"}, &o));
  EXPECT_EQ(o.mode, RENDER_PLAY);
  EXPECT_EQ(o.width, 1280);
  EXPECT_DOUBLE_EQ(o.from, 10.0);
  EXPECT_DOUBLE_EQ(o.to, 12.5);
  EXPECT_EQ(o.fullQuality, 1);

  // Each end of the range has its own default: --to alone leaves from at 0, not at the 10 of the
  // parse before.
  ASSERT_TRUE(parse({"--play", "--to", "3"}, &o));
  EXPECT_DOUBLE_EQ(o.from, 0.0);
  EXPECT_DOUBLE_EQ(o.to, 3.0);
}

// --scale goes with every mode that draws frames, as a decimal or N/M;
// without it every mode draws at 1.
TEST(RenderOptions, ScaleForEveryModeThatDraws)
{
  const struct {
    std::vector<const char *> line;
    RenderMode mode;
    float scale;
  } cases[] = {
    {{"--time", "4", "--out", "x.png", "--scale", "0.5"}, RENDER_STILL, 0.5f},
    {{"--scale", "3/8", "--times", "1,2", "--out", "d"}, RENDER_STILLS, 0.375f},
    {{"--from", "1", "--to", "2", "--fps", "25", "--scale", "7/8"}, RENDER_SEQUENCE, 0.875f},
    {{"--video", "v.mp4", "--scale", "0.25"}, RENDER_VIDEO, 0.25f},
    {{"--bench", "--scale", "1"}, RENDER_BENCH, 1.0f},
    {{"--bench", "--scale", "4/4"}, RENDER_BENCH, 1.0f},
    {{"--play", "--scale", "0.3", "--full-quality"}, RENDER_PLAY, 0.3f},
    {{"--play", "--scale", "1/4"}, RENDER_PLAY, 0.25f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line.back());
    RenderOptions o;
    ASSERT_TRUE(parse(c.line, &o));
    EXPECT_EQ(o.mode, c.mode);
    // Set even by --scale 1 and 4/4, where the value equals the default.
    EXPECT_EQ(o.hasScale, 1);
    // Compared exactly: the quarters and eighths are exact in binary, and 0.3 has to come out as
    // the float 0.3f, not moved to a neighbouring eighth.
    EXPECT_EQ(o.scale, c.scale);
  }
  RenderOptions o;
  ASSERT_TRUE(parse({"--time", "4", "--out", "x.png"}, &o));
  EXPECT_EQ(o.hasScale, 0);
  EXPECT_EQ(o.scale, 1.0f);
}

// --help and --version answer alone, whatever else the line holds; the
// first of them wins.
TEST(RenderOptions, HelpAndVersionWinOverEverythingElse)
{
  struct Case {
    std::vector<const char *> line;
    RenderMode mode;
  };
  // Some of these lines would be refused without the help or version option, such as --time
  // without --out or the unknown --frobnicate. The last two hold both options, once in each order.
  const Case cases[] = {
    {{"--help"}, RENDER_HELP},
    {{"-h"}, RENDER_HELP},
    {{"--bench", "--help"}, RENDER_HELP},
    {{"--time", "4", "--help"}, RENDER_HELP},
    {{"--help", "--frobnicate"}, RENDER_HELP},
    {{"--play", "--help"}, RENDER_HELP},
    {{"--version"}, RENDER_VERSION},
    {{"--bench", "--version"}, RENDER_VERSION},
    {{"--version", "--frobnicate"}, RENDER_VERSION},
    {{"--size", "320x180", "--version"}, RENDER_VERSION},
    {{"--version", "--help"}, RENDER_VERSION},
    {{"--help", "--version"}, RENDER_HELP},
  };
  for (const Case &c : cases) {
    RenderOptions o;
    std::string text;
    for (const char *a : c.line) text += std::string(a) + " ";
    EXPECT_TRUE(parse(c.line, &o)) << text;
    EXPECT_EQ(o.mode, c.mode) << text;
  }
}

// The usage names every option, --version among them.
TEST(RenderOptions, UsageListsVersion)
{
  // Zeroed and opened one byte short, so a terminating zero remains for strstr however much is
  // written.
  char text[4096] = {};
  // The usage printer writes to a FILE, so a stream over memory catches its text without a
  // temporary file.
  FILE *f = fmemopen(text, sizeof(text) - 1, "w");
  ASSERT_NE(f, nullptr);
  printRenderUsage(f);
  // Closing flushes the stream; before that the text may not have reached the array.
  fclose(f);
  EXPECT_NE(strstr(text, "--version"), nullptr);
  EXPECT_NE(strstr(text, "--help"), nullptr);
}

}  // namespace
