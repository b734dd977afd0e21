/*
 * Lays out, drives and paints the setup dialog without touching any window system.
 * platDialogViewStart measures the model's texts once and fixes the rectangles, so the procedure
 * must have filled the model before. Key and mouse actions then change the model's selections and
 * check marks directly, while buttons, Return, Escape and a close request go to the procedure as
 * commands. Hit testing, scrolling and painting share the same rectangles and the first visible
 * mode row, so what is drawn and what is clicked agree. Painting reads the view and the model and
 * changes neither.
 */
#include "plat_dialog_view.h"
#include "plat_dialog_font.h"

// Layout, in pixels.
enum {
  MARGIN = 10,        // round the window's inside
  GAP = 8,            // between controls
  ROW = 20,           // a list row
  MODE_ROWS = 5,      // rows of the mode list in view
  TEXT_INSET = 6,     // a row's text from the list's left edge
  SCROLL_W = 8,       // the mode list's scroll bar
  MODES_MIN_W = 220, MODES_MAX_W = 520,
  ASPECTS_MIN_W = 56,
  BUTTON_W = 76, BUTTON_H = 28,
  BOX = 16,           // a check box's square
  BOX_GAP = 6,        // from the square to its label
  CHECKS_GAP = 18,    // between the two check boxes
  RADIUS = 4,
  WHEEL_ROWS = 2,     // rows per wheel notch
};

// Colours, 0xRRGGBB.
static const uint32_t BACKGROUND = 0xF6F5F4, LIST_BACKGROUND = 0xFFFFFF, EDGE = 0xC0BDB8, TEXT = 0x2E3436,
                      ACCENT = 0x3584E4, ACCENT_PRESSED = 0x1C71D8, ACCENT_TEXT = 0xFFFFFF,
                      SELECTION_UNFOCUSED = 0xC9D7EA, BUTTON = 0xEDEBE9, BUTTON_PRESSED = 0xD6D3CF,
                      HANDLE = 0x9A9996, FOCUS_RING = 0x3584E4;

// Tab order. "Run" is left out, so it cannot hold the focus; Return reaches it from the other
// controls instead.
static const int focusOrder[] = {PLAT_DLG_MODES, PLAT_DLG_ASPECTS, PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY,
                                 PLAT_DLG_EXIT};
enum { FOCUS_STOPS = (int)(sizeof(focusOrder) / sizeof(focusOrder[0])) };

static int maxi(int a, int b) { return a > b ? a : b; }
static int mini(int a, int b) { return a < b ? a : b; }
// The right and bottom edges are outside, so touching rectangles share no pixel and an empty one
// contains none.
static int contains(PlatRect r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

static int widestItem(void *list)
{
  int widest = 0;
  for (int i = 0, n = platListCount(list); i < n; i++) widest = maxi(widest, platFontTextWidth(platListText(list, i)));
  return widest;
}

static int checkWidth(const char *label) { return BOX + BOX_GAP + platFontTextWidth(label); }

// Item widths are read here and not again: items added to the model later would not widen the
// lists.
void platDialogViewStart(PlatDialogView *v, PlatDialog *model, PlatDialogProc proc)
{
  *v = PlatDialogView{};
  v->model = model;
  v->proc = proc;
  v->modeRows = MODE_ROWS;
  // Whole rows plus one border pixel above and below: 5 * 20 + 2 = 102. Both lists get this
  // height.
  int listH = MODE_ROWS * ROW + 2;
  // Beside the text there must be room for both insets, the scroll bar and its clearance, 24
  // pixels in all: a widest text of 300 asks for 324. Text wider than the upper limit allows is
  // cut off when painted.
  int modesW = mini(MODES_MAX_W, maxi(MODES_MIN_W, widestItem(platDialogItem(model, PLAT_DLG_MODES)) + 2 * TEXT_INSET + SCROLL_W + 4));
  int aspectsW = maxi(ASPECTS_MIN_W, widestItem(platDialogItem(model, PLAT_DLG_ASPECTS)) + 2 * TEXT_INSET + 2);
  int bottomW = checkWidth("Fullscreen") + CHECKS_GAP + checkWidth("Full quality") + 2 * GAP + 2 * BUTTON_W + GAP;
  // The wider of the two rows decides, so neither the lists nor the check boxes and buttons run
  // over the margin.
  v->width = maxi(MARGIN + modesW + GAP + aspectsW + MARGIN, MARGIN + bottomW + MARGIN);
  // The mode list takes any width to spare.
  modesW = v->width - 2 * MARGIN - GAP - aspectsW;
  v->modes = PlatRect{MARGIN, MARGIN, modesW, listH};
  v->aspects = PlatRect{MARGIN + modesW + GAP, MARGIN, aspectsW, listH};
  // With the values above the row starts at 10 + 102 + 8 + 4 = 124, which makes the window 124 +
  // 28 + 10 = 162 high.
  int rowY = MARGIN + listH + GAP + 4;
  v->height = rowY + BUTTON_H + MARGIN;
  v->runButton = PlatRect{v->width - MARGIN - BUTTON_W, rowY, BUTTON_W, BUTTON_H};
  v->exitButton = PlatRect{v->runButton.x - GAP - BUTTON_W, rowY, BUTTON_W, BUTTON_H};
  v->fullscreen = PlatRect{MARGIN, rowY, checkWidth("Fullscreen"), BUTTON_H};
  v->fullQuality = PlatRect{v->fullscreen.x + v->fullscreen.w + CHECKS_GAP, rowY, checkWidth("Full quality"), BUTTON_H};
  v->focus = PLAT_DLG_MODES;
  // Show the selection (set by the procedure) at the top when it lies below.
  if (void *modes = platDialogItem(model, PLAT_DLG_MODES)) {
    int sel = platListGetCurSel(modes);
    if (sel >= MODE_ROWS) v->modesTop = sel;
  }
  // Keeps blank rows from showing below the last mode: with 12 modes and row 9 selected the top
  // goes back from 9 to 7, and the selection is the third row in view.
  int lastTop = maxi(0, platListCount(platDialogItem(model, PLAT_DLG_MODES)) - MODE_ROWS);
  v->modesTop = mini(v->modesTop, lastTop);
}

// --- Scrolling -----------------------------------------------------------

static int modeCount(const PlatDialogView *v) { return platListCount(platDialogItem(v->model, PLAT_DLG_MODES)); }
static int scrolls(const PlatDialogView *v) { return modeCount(v) > v->modeRows; }

// The order of the limits matters: for a list shorter than the view the upper one is negative (3
// modes in 5 rows give -2), and the outer maxi brings that back to 0.
static void scrollTo(PlatDialogView *v, int top)
{
  v->modesTop = maxi(0, mini(top, modeCount(v) - v->modeRows));
}

static PlatRect scrollTrack(const PlatDialogView *v)
{
  return PlatRect{v->modes.x + v->modes.w - 1 - SCROLL_W - 2, v->modes.y + 3, SCROLL_W, v->modes.h - 6};
}

// The handle's height is to the track's as the visible rows are to all rows, but at least ROW so
// that it can be grabbed. With 20 modes and a track of 96 it is 96 * 5 / 20 = 24 high; the top
// row, 0 to 15, spreads over the remaining 72 pixels, so top row 3 puts it 14 down. Height 0 means
// that there is nothing to scroll, and returning early also avoids dividing by zero.
PlatRect platDialogViewHandle(const PlatDialogView *v)
{
  PlatRect track = scrollTrack(v);
  int n = modeCount(v);
  if (n <= v->modeRows) return PlatRect{track.x, track.y, track.w, 0};
  int h = maxi(ROW, track.h * v->modeRows / n);
  int y = track.y + (track.h - h) * v->modesTop / (n - v->modeRows);
  return PlatRect{track.x, y, track.w, h};
}

// --- Hits ----------------------------------------------------------------

static PlatRect rectOf(const PlatDialogView *v, int id)
{
  switch (id) {
  case PLAT_DLG_MODES: return v->modes;
  case PLAT_DLG_ASPECTS: return v->aspects;
  case PLAT_DLG_FULLSCREEN: return v->fullscreen;
  case PLAT_DLG_FULLQUALITY: return v->fullQuality;
  case PLAT_DLG_EXIT: return v->exitButton;
  case PLAT_DLG_RUN: return v->runButton;
  default: return PlatRect{0, 0, 0, 0};
  }
}

// Gives the id of the control under the point, or 0. The row may be null when the caller needs
// just the control; otherwise it is -1 unless the point is on an item.
int platDialogViewHit(const PlatDialogView *v, int x, int y, int *row)
{
  static const int controls[] = {PLAT_DLG_MODES, PLAT_DLG_ASPECTS, PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY,
                                 PLAT_DLG_EXIT, PLAT_DLG_RUN};
  if (row) *row = -1;
  for (int id : controls) {
    PlatRect r = rectOf(v, id);
    if (!contains(r, x, y)) continue;
    void *list = id == PLAT_DLG_MODES || id == PLAT_DLG_ASPECTS ? platDialogItem(v->model, id) : nullptr;
    // The border lines belong to the list but to no row. Inside, a point 21 pixels below the
    // list's top edge gives (21 - 1) / 20 = 1, the second row in view.
    if (list && row && y > r.y && y < r.y + r.h - 1) {
      int top = id == PLAT_DLG_MODES ? v->modesTop : 0;
      int n = top + (y - r.y - 1) / ROW;
      // The blank space under the last item keeps row -1, so a click there moves the focus but not
      // the selection.
      if (n < platListCount(list)) *row = n;
    }
    return id;
  }
  return 0;
}

// --- Actions -------------------------------------------------------------

static void command(PlatDialogView *v, int id)
{
  // Events still queued when the dialog ends come through here too; they must not reach the
  // procedure again.
  if (!platDialogEnded(v->model, nullptr)) v->proc(v->model, PLAT_DIALOG_COMMAND, id);
}

static void toggle(PlatDialogView *v, int id)
{
  platDialogCheck(v->model, id, !platDialogIsChecked(v->model, id));
}

// Callers may pass a row outside the list, as the arrow and page keys do at the ends: it is
// limited to the nearest item.
static void selectRow(PlatDialogView *v, int id, int row)
{
  void *list = platDialogItem(v->model, id);
  int n = platListCount(list);
  if (!list || n == 0) return;
  row = maxi(0, mini(row, n - 1));
  platListSetCurSel(list, row);
  if (id != PLAT_DLG_MODES) return;
  // Keep the selection in view.
  if (row < v->modesTop) scrollTo(v, row);
  // Scrolls just far enough to make the row the last one in view: row 5 in a view of 5 rows
  // starting at 0 moves the top to 1.
  if (row >= v->modesTop + v->modeRows) scrollTo(v, row - v->modeRows + 1);
}

static void moveFocus(PlatDialogView *v, int step)
{
  int at = 0;
  for (int i = 0; i < FOCUS_STOPS; i++)
    if (focusOrder[i] == v->focus) at = i;
  // Adding FOCUS_STOPS keeps the remainder from going negative: one step back from the first stop
  // is (0 - 1 + 5) % 5 = 4, "Exit".
  v->focus = focusOrder[(at + step + FOCUS_STOPS) % FOCUS_STOPS];
}

static void listKey(PlatDialogView *v, PlatDialogKey key)
{
  void *list = platDialogItem(v->model, v->focus);
  if (!list) return;
  int sel = platListGetCurSel(list);
  // A page key moves by page - 1, so one row of the old view stays visible in the mode list. The
  // aspect list does not scroll; its page is the whole list, which takes the key to the first or
  // last item.
  int page = v->focus == PLAT_DLG_MODES ? v->modeRows : platListCount(list);
  int last = platListCount(list) - 1;
  switch (key) {
  // Nothing selected yet: the first arrow picks the first row.
  case PLAT_KEY_UP: selectRow(v, v->focus, sel < 0 ? 0 : sel - 1); break;
  case PLAT_KEY_DOWN: selectRow(v, v->focus, sel < 0 ? 0 : sel + 1); break;
  case PLAT_KEY_HOME: selectRow(v, v->focus, 0); break;
  case PLAT_KEY_END: selectRow(v, v->focus, last); break;
  case PLAT_KEY_PAGE_UP: selectRow(v, v->focus, sel < 0 ? 0 : sel - (page - 1)); break;
  case PLAT_KEY_PAGE_DOWN: selectRow(v, v->focus, sel < 0 ? 0 : sel + (page - 1)); break;
  default: break;
  }
}

void platDialogViewKey(PlatDialogView *v, PlatDialogKey key)
{
  if (platDialogEnded(v->model, nullptr)) return;
  int onList = v->focus == PLAT_DLG_MODES || v->focus == PLAT_DLG_ASPECTS;
  switch (key) {
  case PLAT_KEY_TAB: moveFocus(v, 1); break;
  case PLAT_KEY_BACKTAB: moveFocus(v, -1); break;
  case PLAT_KEY_RETURN: command(v, v->focus == PLAT_DLG_EXIT ? PLAT_DLG_EXIT : PLAT_DLG_RUN); break;
  case PLAT_KEY_ESCAPE: command(v, PLAT_DLG_CANCEL); break;
  case PLAT_KEY_SPACE:
    if (v->focus == PLAT_DLG_EXIT) command(v, PLAT_DLG_EXIT);
    if (v->focus == PLAT_DLG_FULLSCREEN || v->focus == PLAT_DLG_FULLQUALITY) toggle(v, v->focus);
    break;
  default:
    if (onList) listKey(v, key);
    break;
  }
}

void platDialogViewPress(PlatDialogView *v, int x, int y)
{
  if (platDialogEnded(v->model, nullptr)) return;
  int row;
  int id = platDialogViewHit(v, x, y, &row);
  v->pressed = 0;
  // Tested before the rows, because the track lies inside the list's rectangle and a click on it
  // would otherwise select the mode beside it.
  if (id == PLAT_DLG_MODES && scrolls(v) && contains(scrollTrack(v), x, y)) {
    v->focus = id;
    PlatRect handle = platDialogViewHandle(v);
    if (y < handle.y) {
      scrollTo(v, v->modesTop - v->modeRows);
    } else if (y >= handle.y + handle.h) {
      scrollTo(v, v->modesTop + v->modeRows);
    } else {
      v->dragging = 1;
      // Remembers where the handle was grabbed, so that it does not jump under the pointer at the
      // first movement.
      v->dragOffset = y - handle.y;
    }
    return;
  }
  if (id == PLAT_DLG_MODES || id == PLAT_DLG_ASPECTS) {
    v->focus = id;
    if (row >= 0) selectRow(v, id, row);
    return;
  }
  if (id == 0) return;
  // Buttons and check boxes act when the button comes up over them.
  v->pressed = id;
  if (id != PLAT_DLG_RUN) v->focus = id;
}

void platDialogViewDrag(PlatDialogView *v, int, int y)
{
  if (!v->dragging) return;
  PlatRect track = scrollTrack(v), handle = platDialogViewHandle(v);
  int room = track.h - handle.h;
  if (room <= 0) return;
  int span = modeCount(v) - v->modeRows;
  int pos = y - v->dragOffset - track.y;
  // The inverse of the handle's position, rounded to the nearest row. With 20 modes, room 72 and
  // span 15, a handle 14 pixels down gives (14 * 15 + 36) / 72 = 3, the row that put it there.
  // Positions beyond the track are limited by scrollTo.
  scrollTo(v, (pos * span + room / 2) / room);
}

void platDialogViewRelease(PlatDialogView *v, int x, int y)
{
  int id = v->pressed;
  v->pressed = 0;
  v->dragging = 0;
  // Releasing away from the pressed control cancels the click. After a scroll bar drag nothing is
  // pressed, so it ends here as well.
  if (!id || platDialogViewHit(v, x, y, nullptr) != id) return;
  if (id == PLAT_DLG_FULLSCREEN || id == PLAT_DLG_FULLQUALITY)
    toggle(v, id);
  else
    command(v, id);
}

// Positive notches scroll down. The pointer's place counts, not the focus, and the selection stays
// where it is, even out of view.
void platDialogViewWheel(PlatDialogView *v, int x, int y, int notches)
{
  if (platDialogViewHit(v, x, y, nullptr) == PLAT_DLG_MODES) scrollTo(v, v->modesTop + notches * WHEEL_ROWS);
}

void platDialogViewClose(PlatDialogView *v) { command(v, PLAT_DLG_CANCEL); }

// --- Picture -------------------------------------------------------------

// The baseline that centres a line of text in a band of height h at y.
static int baselineIn(int y, int h) { return y + (h - platFontAscent() - platFontDescent()) / 2 + platFontAscent(); }

static void paintList(const PlatDialogView *v, PlatCanvas *c, int id, int top)
{
  PlatRect r = rectOf(v, id);
  int focused = v->focus == id;
  platCanvasBox(c, r.x, r.y, r.w, r.h, 3, LIST_BACKGROUND, focused ? FOCUS_RING : EDGE);
  void *list = platDialogItem(v->model, id);
  if (!list) return;
  int showsBar = id == PLAT_DLG_MODES && scrolls(v);
  // Two pixels short of the scroll bar's track, so that neither long texts nor the selection's
  // colour run into it.
  int textRight = r.x + r.w - 1 - (showsBar ? SCROLL_W + 4 : 0);
  int sel = platListGetCurSel(list);
  for (int i = top; i < platListCount(list); i++) {
    int y = r.y + 1 + (i - top) * ROW;
    // Only whole rows are drawn.
    if (y + ROW > r.y + r.h - 1) break;
    uint32_t ink = TEXT;
    platCanvasClip(c, r.x + 1, r.y + 1, textRight - r.x - 1, r.h - 2);
    if (i == sel) {
      platCanvasFill(c, r.x + 1, y, r.w - 2, ROW, focused ? ACCENT : SELECTION_UNFOCUSED);
      if (focused) ink = ACCENT_TEXT;
    }
    platCanvasText(c, r.x + TEXT_INSET, baselineIn(y, ROW), platListText(list, i), ink);
    // Lifted before the scroll bar is drawn, which lies outside the rows' clip.
    platCanvasUnclip(c);
  }
  if (showsBar) {
    PlatRect h = platDialogViewHandle(v);
    platCanvasBox(c, h.x, h.y, h.w, h.h, SCROLL_W / 2, HANDLE, HANDLE);
  }
}

static void paintCheck(const PlatDialogView *v, PlatCanvas *c, int id, const char *label)
{
  PlatRect r = rectOf(v, id);
  // The focus ring first: the box and its label go over it.
  if (v->focus == id) platCanvasBox(c, r.x - 3, r.y + 3, r.w + 6, r.h - 6, RADIUS, BACKGROUND, FOCUS_RING);
  int boxY = r.y + (r.h - BOX) / 2;
  if (platDialogIsChecked(v->model, id)) {
    platCanvasBox(c, r.x, boxY, BOX, BOX, 3, ACCENT, ACCENT);
    platCanvasCheckMark(c, r.x, boxY, BOX, ACCENT_TEXT);
  } else {
    // An unticked box shows the press by its edge; a ticked one looks the same while pressed.
    platCanvasBox(c, r.x, boxY, BOX, BOX, 3, LIST_BACKGROUND, v->pressed == id ? ACCENT : EDGE);
  }
  platCanvasText(c, r.x + BOX + BOX_GAP, baselineIn(r.y, r.h), label, TEXT);
}

static void paintButton(const PlatDialogView *v, PlatCanvas *c, int id, const char *label, int suggested)
{
  PlatRect r = rectOf(v, id);
  int down = v->pressed == id;
  uint32_t fill = suggested ? (down ? ACCENT_PRESSED : ACCENT) : (down ? BUTTON_PRESSED : BUTTON);
  uint32_t edge = suggested ? ACCENT_PRESSED : v->focus == id ? FOCUS_RING : EDGE;
  platCanvasBox(c, r.x, r.y, r.w, r.h, RADIUS, fill, edge);
  // The same box again one pixel further in, which thickens the focus ring.
  if (v->focus == id) platCanvasBox(c, r.x + 1, r.y + 1, r.w - 2, r.h - 2, RADIUS - 1, fill, FOCUS_RING);
  int x = r.x + (r.w - platFontTextWidth(label)) / 2;
  platCanvasText(c, x, baselineIn(r.y, r.h), label, suggested ? ACCENT_TEXT : TEXT);
}

void platDialogViewPaint(const PlatDialogView *v, PlatCanvas *c)
{
  // A clip left on the canvas would keep the background from covering the whole picture.
  platCanvasUnclip(c);
  platCanvasFill(c, 0, 0, c->width, c->height, BACKGROUND);
  paintList(v, c, PLAT_DLG_MODES, v->modesTop);
  paintList(v, c, PLAT_DLG_ASPECTS, 0);
  paintCheck(v, c, PLAT_DLG_FULLSCREEN, "Fullscreen");
  paintCheck(v, c, PLAT_DLG_FULLQUALITY, "Full quality");
  paintButton(v, c, PLAT_DLG_EXIT, "Exit", 0);
  paintButton(v, c, PLAT_DLG_RUN, "Run", 1);
}
