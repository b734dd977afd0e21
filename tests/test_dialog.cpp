// The setup dialog's procedure on the platform's dialog model, with a fixed
// table of display modes in place of the system's.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>   // _exit
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "override.h"
#include "drux_dialog.h"
#include "drux_scale.h"   // druxFullQuality
#include "drux_window.h"
#include "fake_modes.h"
#include "plat_gtk_module.h"

namespace {

// Drives the engine's setup dialog procedure by hand against a dialog model: a test fills the fake
// mode table, sends the init event, changes selections and boxes as a user would, sends a command,
// then reads the dialog's result and the engine's display globals. The table, the globals, the
// enumeration hook and the override are shared by the whole process, so the fixture resets them
// around its tests, and a test sets table and override before init. Later tests cover the model's
// own lists and boxes, a start without a display and the GTK module. Cases that end the process
// run in child processes.
struct ListItem {
  std::string text;
  intptr_t data;
};

// Copies the rows out, so the result stays valid after the dialog is freed. The count bounds the
// index, which matters because platListText gives null past the end and a std::string cannot be
// built from null.
std::vector<ListItem> items(void *list)
{
  std::vector<ListItem> out;
  for (int i = 0; i < platListCount(list); i++) out.push_back({platListText(list, i), platListGetItemData(list, i)});
  return out;
}

class DialogTest : public ::testing::Test {
protected:
  PlatDialog *dialog = nullptr;
  void SetUp() override
  {
    clearOverride();
    druxDialogEnumMode = fakeEnum;
    fakeModes = {fakeMode(1024, 768, 32, 60)};
    druxFullscreen = 1;
    // Values that no successful Run stores, so a test can tell "left alone" from "written".
    druxFullQuality = -3;
    druxDisplayMode = -7;
    druxAspect = 0.0f;
    druxAspectFactor = 0.0f;
    dialog = platDialogCreate();
  }
  void TearDown() override
  {
    // Frees whatever dialog points to, so a test that frees the dialog itself must put a new one
    // in its place.
    platDialogFree(dialog);
    clearOverride();
    druxDialogEnumMode = platEnumDisplayMode;
  }
  // ASSERT_TRUE returns from this helper only; the calling test goes on after a failure.
  void init() { ASSERT_TRUE(druxSetupDialogProc(dialog, PLAT_DIALOG_INIT, 0)); }
  void *modes() { return platDialogItem(dialog, PLAT_DLG_MODES); }
  void *aspects() { return platDialogItem(dialog, PLAT_DLG_ASPECTS); }
  // Gives the dialog's result, or -100 while it is still open; -100 cannot be confused with Run's
  // 1 or Exit's 0.
  int command(int id)
  {
    druxSetupDialogProc(dialog, PLAT_DIALOG_COMMAND, id);
    int result = -100;
    return platDialogEnded(dialog, &result) ? result : -100;
  }
};

struct FilterCase {
  PlatDisplayMode mode;
  bool listed, listedWithOverride;
};

TEST_F(DialogTest, ModeFilterWithAndWithoutOverride)
{
  const FilterCase cases[] = {
    {fakeMode(1024, 768, 16, 60), false, false},  // 16 bpp never
    {fakeMode(1024, 768, 24, 60), false, false},
    {fakeMode(1280, 1024, 32, 60), true, true},
    {fakeMode(2560, 1440, 32, 60), false, true},
    {fakeMode(640, 350, 32, 70), false, true},
    {fakeMode(640, 360, 32, 60), true, true},     // both lower bounds inclusive
    {fakeMode(1920, 1080, 32, 60), true, true},   // both upper bounds inclusive
    {fakeMode(1921, 1080, 32, 60), false, true},
    {fakeMode(1920, 1081, 32, 60), false, true},
    {fakeMode(639, 480, 32, 60), false, true},
    {fakeMode(2560, 1440, 16, 60), false, false},
  };
  // The table gets the cases in the same order, so one index serves both and is also the item data
  // expected below.
  fakeModes.clear();
  for (const FilterCase &c : cases) fakeModes.push_back(c.mode);

  // The plain pass has to come first: once set, the override stays until TearDown.
  for (int withOverride = 0; withOverride < 2; withOverride++) {
    SCOPED_TRACE(withOverride ? "with FUCK_DRUX" : "without FUCK_DRUX");
    if (withOverride) setOverride("");  // any value, even empty
    platDialogFree(dialog);
    dialog = platDialogCreate();
    init();
    std::vector<ListItem> expected;
    for (size_t i = 0; i < fakeModes.size(); i++) {
      const PlatDisplayMode &m = fakeModes[i];
      // Without the override indices 2, 5 and 6 remain, so rows 0 to 2 carry data 2, 5, 6; with it
      // indices 2 to 9 give eight rows.
      if (!(withOverride ? cases[i].listedWithOverride : cases[i].listed)) continue;
      expected.push_back({"fake0: " + std::to_string(m.width) + " x " + std::to_string(m.height) + ", " +
                              std::to_string(m.bitsPerPixel) + " bpp " + std::to_string(m.frequency) + " Hz",
                          (intptr_t)i});
    }
    std::vector<ListItem> got = items(modes());
    // Must stop the test on a mismatch, since the loop below indexes both vectors by one size.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].text, expected[k].text);
      EXPECT_EQ(got[k].data, expected[k].data) << "item data is the enumeration index";
    }
    EXPECT_EQ(platListGetCurSel(modes()), 0) << "the first listed mode is selected";
  }
}

TEST_F(DialogTest, TwoRefreshRatesGiveTwoEntries)
{
  fakeModes = {fakeMode(1280, 720, 32, 60), fakeMode(1280, 720, 32, 75)};
  init();
  std::vector<ListItem> got = items(modes());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "fake0: 1280 x 720, 32 bpp 60 Hz");
  EXPECT_EQ(got[1].text, "fake0: 1280 x 720, 32 bpp 75 Hz");
}

TEST_F(DialogTest, LongDeviceNameStaysInBounds)
{
  PlatDisplayMode m = fakeMode(800, 600, 32, 60);
  // The name fills its whole field, so the row text is right only if reading stops at the field's
  // end instead of looking for a zero.
  memset(m.deviceName, 'x', sizeof(m.deviceName));  // no terminating zero
  fakeModes = {m};
  init();
  EXPECT_EQ(platListText(modes(), 0), std::string(32, 'x') + ": 800 x 600, 32 bpp 60 Hz");
}

TEST_F(DialogTest, InitialState)
{
  init();
  EXPECT_TRUE(platDialogIsChecked(dialog, PLAT_DLG_FULLSCREEN));
  EXPECT_FALSE(platDialogIsChecked(dialog, PLAT_DLG_FULLQUALITY)) << "the scale adapts unless asked";
  std::vector<ListItem> got = items(aspects());
  ASSERT_EQ(got.size(), 3u);
  const char *texts[] = {"4:3", "16:10", "16:9"};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(got[(size_t)k].text, texts[k]);
    EXPECT_EQ(got[(size_t)k].data, k);
  }
  EXPECT_EQ(platListGetCurSel(aspects()), 0) << "4:3 is the default";
  EXPECT_FALSE(platDialogEnded(dialog, nullptr));
}

// The factor is the aspect divided by 16:9: 4:3 gives 1.3333 * 9 / 16 = 0.75, and 16:9 gives 1.
// The floats are compared exactly, and 0.90000004f is one float step above 0.9f, so a change in
// how the factor is calculated can fail the test.
struct RunCase {
  int aspectRow;
  float aspect, factor;
  bool fullscreen, fullQuality;
};

TEST_F(DialogTest, RunSetsTheDisplayGlobals)
{
  const RunCase cases[] = {
    {0, 1.3333334f, 0.75f, true, false},
    {1, 1.6f, 0.90000004f, false, true},
    {2, 1.7777778f, 1.0f, true, true},
    {2, 1.7777778f, 1.0f, false, false},
  };
  // The 16-bit mode is skipped, so list row 1 is enumeration index 2.
  fakeModes = {fakeMode(1024, 768, 32, 60), fakeMode(800, 600, 16, 60), fakeMode(1280, 720, 32, 60)};
  for (const RunCase &c : cases) {
    SCOPED_TRACE(c.aspectRow);
    // Run has ended the previous case's dialog, so each case needs a new one.
    platDialogFree(dialog);
    dialog = platDialogCreate();
    init();
    platListSetCurSel(modes(), 1);
    platListSetCurSel(aspects(), c.aspectRow);
    platDialogCheck(dialog, PLAT_DLG_FULLSCREEN, c.fullscreen);
    platDialogCheck(dialog, PLAT_DLG_FULLQUALITY, c.fullQuality);
    EXPECT_EQ(command(PLAT_DLG_RUN), 1);
    EXPECT_EQ(druxDisplayMode, 2);
    EXPECT_EQ(druxFullscreen, c.fullscreen ? 1 : 0);
    EXPECT_EQ(druxFullQuality, c.fullQuality ? 1 : 0);
    EXPECT_EQ(druxAspect, c.aspect);
    EXPECT_EQ(druxAspectFactor, c.factor);
  }
}

TEST_F(DialogTest, DefaultsRunWithFirstModeAndFourThree)
{
  // 320 x 200 is below the lower bounds, so row 0 holds index 1. The expected mode 1 shows that
  // the item data is stored, not the row number.
  fakeModes = {fakeMode(320, 200, 32, 60), fakeMode(1024, 768, 32, 60)};
  init();
  EXPECT_EQ(command(PLAT_DLG_RUN), 1);
  EXPECT_EQ(druxDisplayMode, 1);
  EXPECT_EQ(druxFullscreen, 1);
  EXPECT_EQ(druxFullQuality, 0);
  EXPECT_EQ(druxAspect, 1.3333334f);
  EXPECT_EQ(druxAspectFactor, 0.75f);
}

TEST_F(DialogTest, ExitCancelAndDestroy)
{
  init();
  // Escape's cancel command and unknown ids do nothing.
  EXPECT_EQ(command(PLAT_DLG_CANCEL), -100);
  // The ignored commands go before Exit, because once the dialog has ended command() would report
  // that result for them too.
  EXPECT_EQ(command(1234), -100);
  EXPECT_EQ(command(PLAT_DLG_EXIT), 0);
  EXPECT_EQ(druxDisplayMode, -7) << "Exit leaves the globals alone";
  EXPECT_EQ(druxAspect, 0.0f);
  EXPECT_EQ(druxFullQuality, -3);

  // The old dialog already holds Exit's 0; only a new one shows that the destroy event itself ends
  // with 0.
  platDialogFree(dialog);
  dialog = platDialogCreate();
  init();
  druxSetupDialogProc(dialog, PLAT_DIALOG_DESTROY, 0);
  int result = -100;
  ASSERT_TRUE(platDialogEnded(dialog, &result));
  EXPECT_EQ(result, 0);
}

// Fatal errors end the process with code 1 after printing the text.
TEST_F(DialogTest, FatalErrors)
{
  // In this style the child process runs the test again from its start up to the statement under
  // test. What init() or command() does there leaves the parent's dialog and globals unchanged.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fakeModes = {fakeMode(2560, 1440, 32, 60), fakeMode(1024, 768, 16, 60)};
  EXPECT_EXIT(init(), ::testing::ExitedWithCode(1), "Could not find any suitable display modes");

  // With a mode that can be listed, the previous error has no cause left and the missing list is
  // what ends the process.
  fakeModes = {fakeMode(1024, 768, 32, 60)};
  platDialogRemoveItem(dialog, PLAT_DLG_ASPECTS);
  EXPECT_EXIT(init(), ::testing::ExitedWithCode(1), "Error 6109");
  platDialogFree(dialog);

  dialog = platDialogCreate();
  platDialogRemoveItem(dialog, PLAT_DLG_MODES);
  EXPECT_EXIT(init(), ::testing::ExitedWithCode(1), "Error 7251");
  platDialogFree(dialog);

  dialog = platDialogCreate();
  init();
  platListSetCurSel(aspects(), -1);
  EXPECT_EXIT(command(PLAT_DLG_RUN), ::testing::ExitedWithCode(1), "Error 9822");
  // Both lists are now without a selection, and the mode's error is the one expected: the
  // procedure must check the modes before the aspects.
  platListSetCurSel(modes(), -1);
  EXPECT_EXIT(command(PLAT_DLG_RUN), ::testing::ExitedWithCode(1), "Error 7678");
  platListSetCurSel(modes(), 0);
  platListSetCurSel(aspects(), 0);
  // The row is selected but its data lies outside 0 to 2, the three known aspects.
  platListSetItemData(aspects(), 0, 3);
  EXPECT_EXIT(command(PLAT_DLG_RUN), ::testing::ExitedWithCode(1), "Error 9218");
}

// Under the override the boxes return; the dialog must still end without
// touching a missing list or keeping a bad value.
TEST_F(DialogTest, OverrideGoesOnWithWhatItHas)
{
  setOverride();
  // 16 bpp is refused even under the override, so the mode list stays empty.
  fakeModes = {fakeMode(1024, 768, 16, 60)};
  // Capture has to begin before init, which already prints the first of the three messages.
  testing::internal::CaptureStderr();
  init();
  EXPECT_EQ(platListCount(modes()), 0);
  platListSetItemData(aspects(), 2, 99);
  platListSetCurSel(aspects(), 2);
  EXPECT_EQ(command(PLAT_DLG_RUN), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not find any suitable display modes"), std::string::npos);
  EXPECT_NE(err.find("Error 7678"), std::string::npos);
  EXPECT_NE(err.find("Error 9218"), std::string::npos);
  // Still the values from SetUp: a failed choice must not write its globals, even though Run ends
  // the dialog with 1.
  EXPECT_EQ(druxDisplayMode, -7);
  EXPECT_EQ(druxAspect, 0.0f);
  EXPECT_EQ(druxAspectFactor, 0.0f);
}

TEST(DialogModel, ListOperationsFailLikeListBoxes)
{
  PlatDialog *d = platDialogCreate();
  void *list = platDialogItem(d, PLAT_DLG_MODES);
  EXPECT_EQ(platListGetCurSel(list), PLAT_LB_ERR);
  EXPECT_EQ(platListSetItemData(list, 0, 5), PLAT_LB_ERR);
  EXPECT_EQ(platListGetItemData(list, 0), PLAT_LB_ERR);
  EXPECT_EQ(platListText(list, 0), nullptr);
  // More items than the first allocation holds.
  for (int i = 0; i < 100; i++) ASSERT_EQ(platListAddString(list, std::to_string(i).c_str()), i);
  EXPECT_STREQ(platListText(list, 99), "99");
  EXPECT_EQ(platListSetCurSel(list, 100), PLAT_LB_ERR);
  EXPECT_EQ(platListSetCurSel(list, 42), 42);
  // Index -1 clears the selection and still returns PLAT_LB_ERR, so the return value does not tell
  // clearing from failing; the next line checks the effect.
  EXPECT_EQ(platListSetCurSel(list, -1), PLAT_LB_ERR);
  EXPECT_EQ(platListGetCurSel(list), PLAT_LB_ERR);
  EXPECT_EQ(platDialogItem(d, 1234), nullptr);
  platDialogFree(d);
}

// The two check boxes are separate controls: ticking, clearing and
// taking one away leaves the other as it was; nothing else is checkable.
TEST(DialogModel, CheckBoxesAreIndependent)
{
  const int boxes[2] = {PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY};
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(boxes[k]);
    int box = boxes[k], other = boxes[1 - k];
    PlatDialog *d = platDialogCreate();
    EXPECT_NE(platDialogItem(d, box), nullptr);
    EXPECT_FALSE(platDialogIsChecked(d, box)) << "a new model has its boxes clear";
    // Any nonzero value ticks the box; 5 would show a state compared with 1.
    platDialogCheck(d, box, 5);
    EXPECT_TRUE(platDialogIsChecked(d, box));
    EXPECT_FALSE(platDialogIsChecked(d, other));
    // The other box is ticked before this one is cleared, so state shared between the two would
    // show in the checks below.
    platDialogCheck(d, other, 1);
    platDialogCheck(d, box, 0);
    EXPECT_FALSE(platDialogIsChecked(d, box));
    EXPECT_TRUE(platDialogIsChecked(d, other));
    platDialogRemoveItem(d, box);
    EXPECT_EQ(platDialogItem(d, box), nullptr);
    platDialogCheck(d, box, 1);
    EXPECT_FALSE(platDialogIsChecked(d, box)) << "a missing box reads as clear";
    EXPECT_TRUE(platDialogIsChecked(d, other));
    platDialogCheck(d, PLAT_DLG_MODES, 1);
    EXPECT_FALSE(platDialogIsChecked(d, PLAT_DLG_MODES));
    platDialogFree(d);
  }
}

// Without a display the dialog cannot open: the platform says so before
// calling the procedure, and the engine ends with a fatal error.
int procCalls = 0;
// Counts its calls, so the test can prove that the platform gave up before sending any event.
int countingProc(PlatDialog *, PlatDialogEvent, int)
{
  procCalls++;
  return 1;
}

TEST(DialogNoDisplay, FailsGracefully)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Under the override a fatal error returns instead of ending the process, and the exit expected
  // below would not happen.
  clearOverride();
  EXPECT_EQ(platDialogRun(countingProc), PLAT_DIALOG_FAILED);
  EXPECT_EQ(procCalls, 0);
  EXPECT_EXIT(druxSetupDialog(), ::testing::ExitedWithCode(1), "Could not open the setup dialog");
}

// The GTK module comes from the build's lib/ (one folder up from the
// tests); QUENZAL_NO_GTK leaves it alone. Each case in a process of its
// own: the loader keeps its first answer.
TEST(GtkModule, LoadsBesideTheProgramsUnlessTurnedOff)
{
  // A child started this way has its own fresh memory, so a loader answer already kept in the
  // parent cannot reach it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Does not return: the exit code carries the verdict, 10 for the wrong presence of the module,
  // 11 for a wrong version or a missing function, 0 for success.
  auto loads = [](int expected) {
    const PlatGtkModule *m = platGtkLoad();
    // The negations reduce pointer and int to true or false: a null module with expected 1
    // compares true with false and exits with 10.
    if (!m != !expected) _exit(10);
    if (m && (m->version != PLAT_GTK_MODULE_VERSION || !m->dialogRun || !m->messageBox)) _exit(11);
    _exit(0);
  };
  EXPECT_EXIT(
    {
      unsetenv("QUENZAL_NO_GTK");
      loads(1);
    },
    ::testing::ExitedWithCode(0), "");
  // The variable is set inside the child, before its first load, so the parent's environment stays
  // as it was.
  EXPECT_EXIT(
    {
      setenv("QUENZAL_NO_GTK", "1", 1);
      loads(0);
    },
    ::testing::ExitedWithCode(0), "");
}

}  // namespace
