// The program's own setup dialog (for systems without GTK), without a
// window: its layout, keys, mouse and picture over the dialog model, its
// font and canvas, and the engine's procedure driven through it.
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "drux_dialog.h"
#include "drux_scale.h"   // druxFullQuality
#include "drux_window.h"
#include "fake_modes.h"
#include "override.h"
#include "plat_canvas.h"
#include "plat_dialog_font.h"
#include "plat_dialog_view.h"

namespace {

// A procedure that fills the model as the engine's does and records the
// commands; "Run" and "Exit" end the dialog, the rest is ignored.
std::vector<std::string> modeTexts;
std::vector<int> commands;

int recordingProc(PlatDialog *d, PlatDialogEvent event, int id)
{
  if (event == PLAT_DIALOG_INIT) {
    platDialogCheck(d, PLAT_DLG_FULLSCREEN, 1);
    void *modes = platDialogItem(d, PLAT_DLG_MODES);
    for (const std::string &t : modeTexts) platListSetItemData(modes, platListAddString(modes, t.c_str()), 0);
    platListSetCurSel(modes, 0);
    void *aspects = platDialogItem(d, PLAT_DLG_ASPECTS);
    for (const char *t : {"4:3", "16:10", "16:9"}) platListAddString(aspects, t);
    platListSetCurSel(aspects, 0);
  }
  if (event == PLAT_DIALOG_COMMAND) {
    commands.push_back(id);
    if (id == PLAT_DLG_RUN) platDialogEnd(d, 1);
    if (id == PLAT_DLG_EXIT) platDialogEnd(d, 0);
  }
  return 1;
}

std::vector<std::string> numberedModes(int n)
{
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back("display: " + std::to_string(640 + 16 * i) + " x 480, 32 bpp 60 Hz");
  return out;
}

class ViewTest : public ::testing::Test {
protected:
  PlatDialog *model = nullptr;
  PlatDialogView view;
  void start(const std::vector<std::string> &modes)
  {
    modeTexts = modes;
    commands.clear();
    model = platDialogCreate();
    recordingProc(model, PLAT_DIALOG_INIT, 0);
    platDialogViewStart(&view, model, recordingProc);
  }
  void SetUp() override { start(numberedModes(12)); }
  void TearDown() override { platDialogFree(model); }
  int selected(int id) { return platListGetCurSel(platDialogItem(model, id)); }
  void keys(std::initializer_list<PlatDialogKey> list)
  {
    for (PlatDialogKey k : list) platDialogViewKey(&view, k);
  }
  static int centreX(PlatRect r) { return r.x + r.w / 2; }
  static int centreY(PlatRect r) { return r.y + r.h / 2; }
  void click(PlatRect r) { click(centreX(r), centreY(r)); }
  void click(int x, int y)
  {
    platDialogViewPress(&view, x, y);
    platDialogViewRelease(&view, x, y);
  }
  // The y of the middle of list row `row` as shown.
  int rowY(PlatRect list, int row, int top) { return list.y + 1 + (row - top) * 20 + 10; }
};

bool inside(PlatRect inner, PlatRect outer)
{
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool overlap(PlatRect a, PlatRect b)
{
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// --- Layout -------------------------------------------------------------

TEST_F(ViewTest, LayoutFitsTheTextsAndKeepsControlsApart)
{
  struct Case {
    int textLength;       // characters of each mode text
    bool widerThanText;   // the list shows the whole text
  };
  const Case cases[] = {{4, true}, {36, true}, {60, false}, {200, false}};
  for (const Case &c : cases) {
    platDialogFree(model);
    start({std::string((size_t)c.textLength, 'm')});
    SCOPED_TRACE(c.textLength);
    PlatRect window = {0, 0, view.width, view.height};
    const PlatRect controls[] = {view.modes, view.aspects, view.fullscreen, view.fullQuality, view.exitButton,
                                 view.runButton};
    for (size_t i = 0; i < 6; i++) {
      EXPECT_TRUE(inside(controls[i], window)) << i;
      EXPECT_GT(controls[i].w, 0);
      for (size_t j = i + 1; j < 6; j++) EXPECT_FALSE(overlap(controls[i], controls[j])) << i << " " << j;
    }
    int textW = platFontTextWidth(modeTexts[0].c_str());
    EXPECT_EQ(view.modes.w > textW, c.widerThanText) << view.modes.w << " for " << textW;
    // However long the texts, the dialog stays small.
    EXPECT_LE(view.width, 800);
    EXPECT_LE(view.height, 300);
    // The aspect list shows all three rows.
    EXPECT_GE(view.aspects.h, 3 * 20 + 2);
  }
}

// --- Keys ---------------------------------------------------------------

TEST_F(ViewTest, TabGoesThroughTheListsTheBoxesAndExitButNeverRun)
{
  const int order[] = {PLAT_DLG_MODES, PLAT_DLG_ASPECTS, PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY, PLAT_DLG_EXIT};
  EXPECT_EQ(view.focus, PLAT_DLG_MODES);
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(view.focus, order[i]);
      platDialogViewKey(&view, PLAT_KEY_TAB);
    }
  for (int i = 4; i >= 0; i--) {
    platDialogViewKey(&view, PLAT_KEY_BACKTAB);
    EXPECT_EQ(view.focus, order[i]);
  }
  EXPECT_TRUE(commands.empty());
}

TEST_F(ViewTest, KeysMoveTheSelectionAndKeepItInView)
{
  struct Case {
    int focus, from, top;
    PlatDialogKey key;
    int want, wantTop;
  };
  const Case cases[] = {
    {PLAT_DLG_MODES, 0, 0, PLAT_KEY_DOWN, 1, 0},
    {PLAT_DLG_MODES, 0, 0, PLAT_KEY_UP, 0, 0},          // stays at the first
    {PLAT_DLG_MODES, 4, 0, PLAT_KEY_DOWN, 5, 1},        // scrolls one row
    {PLAT_DLG_MODES, 0, 0, PLAT_KEY_END, 11, 7},
    {PLAT_DLG_MODES, 11, 7, PLAT_KEY_DOWN, 11, 7},      // stays at the last
    {PLAT_DLG_MODES, 11, 7, PLAT_KEY_HOME, 0, 0},
    {PLAT_DLG_MODES, 0, 0, PLAT_KEY_PAGE_DOWN, 4, 0},
    {PLAT_DLG_MODES, 9, 7, PLAT_KEY_PAGE_DOWN, 11, 7},
    {PLAT_DLG_MODES, 11, 7, PLAT_KEY_PAGE_UP, 7, 7},
    {PLAT_DLG_MODES, 7, 7, PLAT_KEY_UP, 6, 6},
    {PLAT_DLG_MODES, -1, 0, PLAT_KEY_DOWN, 0, 0},       // nothing selected: the first
    {PLAT_DLG_ASPECTS, 0, 0, PLAT_KEY_DOWN, 1, 0},
    {PLAT_DLG_ASPECTS, 0, 0, PLAT_KEY_END, 2, 0},
    {PLAT_DLG_ASPECTS, 2, 0, PLAT_KEY_DOWN, 2, 0},
    {PLAT_DLG_ASPECTS, 2, 0, PLAT_KEY_PAGE_UP, 0, 0},
    {PLAT_DLG_FULLSCREEN, 0, 0, PLAT_KEY_DOWN, 0, 0},   // not a list: nothing moves
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "focus " << c.focus << " from " << c.from << " key " << c.key);
    int list = c.focus == PLAT_DLG_ASPECTS ? PLAT_DLG_ASPECTS : PLAT_DLG_MODES;
    platListSetCurSel(platDialogItem(model, list), c.from);
    view.modesTop = c.top;
    view.focus = c.focus;
    platDialogViewKey(&view, c.key);
    EXPECT_EQ(selected(list), c.want);
    EXPECT_EQ(view.modesTop, c.wantTop);
  }
  EXPECT_TRUE(commands.empty());
}

TEST_F(ViewTest, KeysGiveTheDialogsCommands)
{
  struct Case {
    int focus;
    PlatDialogKey key;
    std::vector<int> commands;
    int ended;
  };
  const Case cases[] = {
    {PLAT_DLG_MODES, PLAT_KEY_RETURN, {PLAT_DLG_RUN}, 1},
    {PLAT_DLG_ASPECTS, PLAT_KEY_RETURN, {PLAT_DLG_RUN}, 1},
    {PLAT_DLG_FULLQUALITY, PLAT_KEY_RETURN, {PLAT_DLG_RUN}, 1},
    {PLAT_DLG_EXIT, PLAT_KEY_RETURN, {PLAT_DLG_EXIT}, 1},   // "Exit" takes Enter as its click
    {PLAT_DLG_EXIT, PLAT_KEY_SPACE, {PLAT_DLG_EXIT}, 1},
    {PLAT_DLG_MODES, PLAT_KEY_ESCAPE, {PLAT_DLG_CANCEL}, 0},  // the procedure ignores it
    {PLAT_DLG_MODES, PLAT_KEY_SPACE, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "focus " << c.focus << " key " << c.key);
    platDialogFree(model);
    start(numberedModes(3));
    view.focus = c.focus;
    platDialogViewKey(&view, c.key);
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(platDialogEnded(model, nullptr), c.ended);
  }
}

TEST_F(ViewTest, SpaceTogglesTheFocusedBoxOnly)
{
  EXPECT_TRUE(platDialogIsChecked(model, PLAT_DLG_FULLSCREEN));
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLQUALITY));
  keys({PLAT_KEY_TAB, PLAT_KEY_TAB, PLAT_KEY_SPACE});
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLSCREEN));
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLQUALITY));
  keys({PLAT_KEY_TAB, PLAT_KEY_SPACE});
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLSCREEN));
  EXPECT_TRUE(platDialogIsChecked(model, PLAT_DLG_FULLQUALITY));
  keys({PLAT_KEY_SPACE});
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLQUALITY));
  EXPECT_TRUE(commands.empty());
}

TEST_F(ViewTest, NothingHappensAfterTheEnd)
{
  keys({PLAT_KEY_RETURN, PLAT_KEY_RETURN, PLAT_KEY_ESCAPE});
  click(view.exitButton);
  platDialogViewClose(&view);
  EXPECT_EQ(commands, std::vector<int>{PLAT_DLG_RUN});
}

TEST_F(ViewTest, CloseRequestIsTheCancelCommand)
{
  platDialogViewClose(&view);
  EXPECT_EQ(commands, std::vector<int>{PLAT_DLG_CANCEL});
  EXPECT_FALSE(platDialogEnded(model, nullptr));
}

// --- Mouse --------------------------------------------------------------

TEST_F(ViewTest, ClickingARowSelectsItAndTakesTheFocus)
{
  view.focus = PLAT_DLG_EXIT;
  click(centreX(view.aspects), rowY(view.aspects, 2, 0));
  EXPECT_EQ(selected(PLAT_DLG_ASPECTS), 2);
  EXPECT_EQ(view.focus, PLAT_DLG_ASPECTS);
  // Below the last aspect: the selection stays.
  click(centreX(view.aspects), view.aspects.y + view.aspects.h - 3);
  EXPECT_EQ(selected(PLAT_DLG_ASPECTS), 2);
  // A row of the mode list as scrolled.
  view.modesTop = 3;
  click(view.modes.x + 20, rowY(view.modes, 5, 3));
  EXPECT_EQ(selected(PLAT_DLG_MODES), 5);
  EXPECT_EQ(view.focus, PLAT_DLG_MODES);
  EXPECT_TRUE(commands.empty());
}

TEST_F(ViewTest, ButtonsActWhenReleasedOverThem)
{
  // Pressed on "Run", released elsewhere: nothing.
  platDialogViewPress(&view, centreX(view.runButton), centreY(view.runButton));
  EXPECT_EQ(view.pressed, PLAT_DLG_RUN);
  platDialogViewRelease(&view, centreX(view.exitButton), centreY(view.exitButton));
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(view.pressed, 0);
  // The check boxes toggle by their square and by their label.
  click(view.fullscreen.x + 3, centreY(view.fullscreen));
  EXPECT_FALSE(platDialogIsChecked(model, PLAT_DLG_FULLSCREEN));
  EXPECT_EQ(view.focus, PLAT_DLG_FULLSCREEN);
  click(view.fullQuality.x + view.fullQuality.w - 3, centreY(view.fullQuality));
  EXPECT_TRUE(platDialogIsChecked(model, PLAT_DLG_FULLQUALITY));
  // Between the controls: nothing.
  click(view.width / 2, view.modes.y + view.modes.h + 3);
  click(1, 1);
  EXPECT_TRUE(commands.empty());
  click(view.runButton);
  EXPECT_EQ(commands, std::vector<int>{PLAT_DLG_RUN});
}

TEST_F(ViewTest, ExitByMouse)
{
  click(view.exitButton);
  EXPECT_EQ(commands, std::vector<int>{PLAT_DLG_EXIT});
  int result = -1;
  EXPECT_TRUE(platDialogEnded(model, &result));
  EXPECT_EQ(result, 0);
}

TEST_F(ViewTest, WheelAndScrollBarMoveTheModeListOnly)
{
  int x = centreX(view.modes), y = centreY(view.modes);
  platDialogViewWheel(&view, x, y, 1);
  EXPECT_EQ(view.modesTop, 2);
  platDialogViewWheel(&view, x, y, 10);
  EXPECT_EQ(view.modesTop, 7);   // 12 rows, 5 in view
  platDialogViewWheel(&view, x, y, -1);
  EXPECT_EQ(view.modesTop, 5);
  platDialogViewWheel(&view, centreX(view.aspects), centreY(view.aspects), 1);
  EXPECT_EQ(view.modesTop, 5);
  EXPECT_EQ(selected(PLAT_DLG_MODES), 0);

  // The bar: above the handle a page up, below it a page down.
  PlatRect handle = platDialogViewHandle(&view);
  ASSERT_GT(handle.h, 0);
  platDialogViewPress(&view, centreX(handle), view.modes.y + 4);
  platDialogViewRelease(&view, centreX(handle), view.modes.y + 4);
  EXPECT_EQ(view.modesTop, 0);
  handle = platDialogViewHandle(&view);
  platDialogViewPress(&view, centreX(handle), view.modes.y + view.modes.h - 5);
  platDialogViewRelease(&view, centreX(handle), view.modes.y + view.modes.h - 5);
  EXPECT_EQ(view.modesTop, 5);
  // Dragging the handle to the bottom shows the last rows, to the top the first.
  handle = platDialogViewHandle(&view);
  platDialogViewPress(&view, centreX(handle), centreY(handle));
  platDialogViewDrag(&view, centreX(handle), view.height + 50);
  EXPECT_EQ(view.modesTop, 7);
  platDialogViewDrag(&view, centreX(handle), -50);
  EXPECT_EQ(view.modesTop, 0);
  platDialogViewRelease(&view, 0, 0);
  EXPECT_EQ(selected(PLAT_DLG_MODES), 0);
  EXPECT_TRUE(commands.empty());

  // A list that shows all its rows has no bar.
  platDialogFree(model);
  start(numberedModes(5));
  EXPECT_EQ(platDialogViewHandle(&view).h, 0);
  platDialogViewWheel(&view, x, y, 3);
  EXPECT_EQ(view.modesTop, 0);
}

TEST_F(ViewTest, SelectionBelowTheFirstRowsIsInViewAtTheStart)
{
  modeTexts = numberedModes(12);
  PlatDialog *d = platDialogCreate();
  recordingProc(d, PLAT_DIALOG_INIT, 0);
  platListSetCurSel(platDialogItem(d, PLAT_DLG_MODES), 10);
  PlatDialogView v;
  platDialogViewStart(&v, d, recordingProc);
  EXPECT_LE(v.modesTop, 10);
  EXPECT_GT(v.modesTop + v.modeRows, 10);
  platDialogFree(d);
}

// --- Picture ------------------------------------------------------------

const uint32_t GUARD = 0xDEADBE;
const uint32_t BACKGROUND = 0xF6F5F4, ACCENT = 0x3584E4, WHITE = 0xFFFFFF;

struct Picture {
  std::vector<uint32_t> pixels;
  int width, height;
  uint32_t at(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// Paints into a canvas followed by a guard band that must stay untouched.
Picture paint(const PlatDialogView &v)
{
  Picture p{std::vector<uint32_t>((size_t)(v.width * v.height + 4096), GUARD), v.width, v.height};
  PlatCanvas c;
  platCanvasInit(&c, p.pixels.data(), v.width, v.height);
  platDialogViewPaint(&v, &c);
  for (size_t i = (size_t)(v.width * v.height); i < p.pixels.size(); i++) EXPECT_EQ(p.pixels[i], GUARD) << i;
  return p;
}

// Pixels of a colour in a rectangle.
int count(const Picture &p, PlatRect r, uint32_t rgb)
{
  int n = 0;
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) n += p.at(x, y) == rgb;
  return n;
}

// Dark pixels (text) in a rectangle.
int ink(const Picture &p, PlatRect r)
{
  int n = 0;
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) n += (p.at(x, y) & 0xFF) < 0x80 && ((p.at(x, y) >> 16) & 0xFF) < 0x80;
  return n;
}

PlatRect rowRect(PlatRect list, int shownRow) { return PlatRect{list.x + 2, list.y + 1 + shownRow * 20, list.w - 16, 20}; }

TEST_F(ViewTest, PictureShowsSelectionTextBoxesAndFocus)
{
  Picture p = paint(view);
  // Every pixel written, none outside.
  EXPECT_EQ(count(p, PlatRect{0, 0, p.width, p.height}, GUARD), 0);
  // The focused list's selected row in the accent colour with white text;
  // the next row white with dark text.
  EXPECT_GT(count(p, rowRect(view.modes, 0), ACCENT), 20 * 100);
  EXPECT_GT(count(p, rowRect(view.modes, 0), WHITE), 20);
  EXPECT_GT(ink(p, rowRect(view.modes, 1)), 20);
  EXPECT_EQ(count(p, rowRect(view.modes, 1), ACCENT), 0);
  // The unfocused aspect list's selection is not in the accent colour.
  EXPECT_EQ(count(p, rowRect(view.aspects, 0), ACCENT), 0);
  EXPECT_GT(ink(p, rowRect(view.aspects, 0)), 10);
  // "Fullscreen" is ticked (an accent square), "Full quality" is not.
  PlatRect fsBox = {view.fullscreen.x + 3, centreY(view.fullscreen) - 5, 10, 10};
  PlatRect fqBox = {view.fullQuality.x + 3, centreY(view.fullQuality) - 5, 10, 10};
  EXPECT_GT(count(p, fsBox, ACCENT), 20);
  EXPECT_GT(count(p, fsBox, WHITE), 3);   // the check mark
  EXPECT_EQ(count(p, fqBox, ACCENT), 0);
  // Labels.
  EXPECT_GT(ink(p, PlatRect{view.fullscreen.x + 20, view.fullscreen.y, view.fullscreen.w - 20, view.fullscreen.h}), 30);
  EXPECT_GT(ink(p, view.exitButton), 10);
  // "Run", the default button, in the accent colour.
  EXPECT_GT(count(p, view.runButton, ACCENT), view.runButton.w * view.runButton.h / 2);

  // Focus moves to the aspect list: its selection takes the accent colour
  // and the mode list's gives it up.
  keys({PLAT_KEY_TAB});
  p = paint(view);
  EXPECT_GT(count(p, rowRect(view.aspects, 0), ACCENT), 20 * 30);
  EXPECT_EQ(count(p, rowRect(view.modes, 0), ACCENT), 0);
}

TEST_F(ViewTest, PictureFollowsScrollingAndClipsLongTexts)
{
  platDialogFree(model);
  std::vector<std::string> modes = numberedModes(12);
  modes[0] = std::string(300, 'W');   // far wider than the list may grow
  start(modes);
  Picture p = paint(view);
  // The long text stays inside its list: the gap to the aspect list is bare.
  PlatRect gap = {view.modes.x + view.modes.w, view.modes.y, view.aspects.x - view.modes.x - view.modes.w,
                  view.modes.h};
  EXPECT_EQ(count(p, gap, BACKGROUND), gap.w * gap.h);
  // The scroll handle is drawn where the view says, and moves with the list.
  PlatRect handle = platDialogViewHandle(&view);
  EXPECT_EQ(count(p, PlatRect{handle.x + 2, handle.y + 6, handle.w - 4, 4}, 0x9A9996), (handle.w - 4) * 4);
  view.modesTop = 7;
  p = paint(view);
  PlatRect moved = platDialogViewHandle(&view);
  EXPECT_GT(moved.y, handle.y);
  EXPECT_EQ(count(p, PlatRect{handle.x + 2, handle.y + 6, handle.w - 4, 4}, 0x9A9996), 0);
  // The selected first row is out of view: the accent only on the focus edge.
  EXPECT_GT(count(p, view.modes, ACCENT), 0);
  EXPECT_EQ(count(p, rowRect(view.modes, 0), ACCENT), 0);
}

// --- Font and canvas ------------------------------------------------------

TEST(DialogFont, GlyphsStayInTheirTable)
{
  EXPECT_GT(platFontAscent(), 5);
  EXPECT_GT(platFontDescent(), 0);
  int end = 0;
  for (int c = PLAT_FONT_FIRST; c <= PLAT_FONT_LAST; c++) {
    const PlatFontGlyph *g = platFontGlyph((unsigned char)c);
    EXPECT_GT(g->advance, 0) << c;
    EXPECT_GE(g->width, 0);
    EXPECT_GE(g->height, 0);
    EXPECT_EQ(g->offset, end) << c;   // one after another, no gaps
    end += g->width * g->height;
    // Every glyph lies within the ascent and descent.
    EXPECT_LE(g->top, platFontAscent()) << c;
    EXPECT_LE(g->height - g->top, platFontDescent()) << c;
    if (c != ' ') {
      EXPECT_GT(g->width * g->height, 0) << c;
    }
  }
  // Bytes outside printable ASCII are drawn as '?'.
  for (int c : {0, 9, 31, 127, 200, 255}) EXPECT_EQ(platFontGlyph((unsigned char)c), platFontGlyph('?')) << c;
  EXPECT_EQ(platFontTextWidth(""), 0);
  EXPECT_EQ(platFontTextWidth("\xC3\xA9"), 2 * platFontGlyph('?')->advance);
  EXPECT_EQ(platFontTextWidth("Run"), platFontGlyph('R')->advance + platFontGlyph('u')->advance +
                                          platFontGlyph('n')->advance);
}

TEST(DialogCanvas, DrawingStaysInsideCanvasAndClip)
{
  const int W = 40, H = 30;
  std::vector<uint32_t> pixels(W * H + 256, GUARD);
  PlatCanvas c;
  platCanvasInit(&c, pixels.data(), W, H);
  platCanvasFill(&c, 0, 0, W, H, 0);
  // Shapes half off every edge.
  platCanvasFill(&c, -10, -10, 25, 25, 0x111111);
  platCanvasBox(&c, 30, 20, 30, 30, 4, 0x222222, 0x333333);
  platCanvasText(&c, 30, 35, "Wide text past the edge", 0x444444);
  platCanvasText(&c, -20, H + 2, "WWWW", 0x444444);
  platCanvasCheckMark(&c, -5, 25, 16, 0x555555);
  for (size_t i = W * H; i < pixels.size(); i++) ASSERT_EQ(pixels[i], GUARD);
  EXPECT_EQ(pixels[0], 0x111111u);
  EXPECT_EQ(pixels[14 * W + 14], 0x111111u);
  EXPECT_EQ(pixels[15 * W + 15], 0u);

  // A clip rectangle keeps everything else as it was.
  platCanvasFill(&c, 0, 0, W, H, 0);
  platCanvasClip(&c, 10, 10, 5, 5);
  platCanvasFill(&c, 0, 0, W, H, 0xFFFFFF);
  platCanvasText(&c, 0, 20, "MMMMMM", 0xFFFFFF);
  int lit = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool in = x >= 10 && x < 15 && y >= 10 && y < 15;
      if (!in) {
        EXPECT_EQ(pixels[y * W + x], 0u) << x << "," << y;
      }
      lit += pixels[y * W + x] != 0;
    }
  EXPECT_EQ(lit, 25);
}

TEST(DialogCanvas, BoxHasItsBorderRoundCornersAndFill)
{
  const int W = 20, H = 20;
  std::vector<uint32_t> pixels(W * H, 0);
  PlatCanvas c;
  platCanvasInit(&c, pixels.data(), W, H);
  platCanvasBox(&c, 0, 0, W, H, 6, 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(pixels[10 * W + 10], 0xFFFFFFu);  // fill
  EXPECT_EQ(pixels[10 * W + 0], 0x0000FFu);   // border at an edge
  EXPECT_EQ(pixels[0], 0u);                   // the corner outside the round
  // Anti-aliased: between the border and the outside a mix.
  uint32_t edge = pixels[1 * W + 1];
  EXPECT_NE(edge, 0u);
  EXPECT_NE(edge, 0x0000FFu);
}

TEST(DialogCanvas, TextInkLiesWithinItsWidth)
{
  const char *text = "Full quality";
  int w = platFontTextWidth(text);
  const int W = w + 20, H = 30;
  std::vector<uint32_t> pixels(W * H, 0);
  PlatCanvas c;
  platCanvasInit(&c, pixels.data(), W, H);
  platCanvasText(&c, 10, 20, text, 0xFFFFFF);
  int minX = W, maxX = -1, minY = H, maxY = -1;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (pixels[y * W + x]) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_GE(minX, 10);
  EXPECT_LE(maxX, 10 + w);
  EXPECT_GE(minY, 20 - platFontAscent());
  EXPECT_LT(maxY, 20 + platFontDescent());
  EXPECT_GT(maxX - minX, w / 2);
}

// --- The engine's procedure through the view ------------------------------

TEST(DialogViewWithEngine, ChoicesReachTheDisplayGlobals)
{
  clearOverride();
  fakeModes.clear();
  // Index 0 is filtered out (16 bits); the list holds indices 1, 2, 3.
  for (int w : {800, 1024, 1280, 1600}) fakeModes.push_back(fakeMode(w, 720, w == 800 ? 16 : 32, 60));
  druxDialogEnumMode = fakeEnum;
  PlatDialog *d = platDialogCreate();
  druxSetupDialogProc(d, PLAT_DIALOG_INIT, 0);
  PlatDialogView v;
  platDialogViewStart(&v, d, druxSetupDialogProc);
  EXPECT_STREQ(platListText(platDialogItem(d, PLAT_DLG_MODES), 0), "fake0: 1024 x 720, 32 bpp 60 Hz");
  // Escape is ignored; the third mode, 16:9, no full screen, full quality; Enter.
  for (PlatDialogKey k : {PLAT_KEY_ESCAPE, PLAT_KEY_END, PLAT_KEY_TAB, PLAT_KEY_DOWN, PLAT_KEY_DOWN, PLAT_KEY_TAB,
                          PLAT_KEY_SPACE, PLAT_KEY_TAB, PLAT_KEY_SPACE})
    platDialogViewKey(&v, k);
  EXPECT_FALSE(platDialogEnded(d, nullptr));
  platDialogViewKey(&v, PLAT_KEY_RETURN);
  int result = -1;
  ASSERT_TRUE(platDialogEnded(d, &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(druxDisplayMode, 3);
  EXPECT_FLOAT_EQ(druxAspect, 1.7777778f);
  EXPECT_EQ(druxFullscreen, 0);
  EXPECT_EQ(druxFullQuality, 1);
  platDialogFree(d);
  druxDialogEnumMode = platEnumDisplayMode;
}

}  // namespace
