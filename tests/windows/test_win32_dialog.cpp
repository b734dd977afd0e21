// The Win32 setup dialog in a real modal loop (run under Wine or Windows).
// The main thread runs platDialogRun with a procedure that fills the model
// as the engine does and records what it is called with; a helper thread
// finds the dialog window and plays the user through messages.
//
// Linked with platform/plat_dialog.cpp, plat_dialog_win32.cpp and the
// compiled plat_dialog_win32.rc. The missing-template case runs a copy of
// this program with the template taken out (--no-resource). Prints
// "ok <case>" or "FAIL <case>: why" (check.h); exit 1 on any failure.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "check.h"
#include "plat_dialog.h"

namespace {

// ---- the procedure under test ------------------------------------------------

struct Item {
  const char *text;
  intptr_t data;
};
// Device-name texts as the engine writes them; the data is the mode's
// enumeration index, never the row. Not in sorted order, so a sorting list
// box shows up.
const Item modeItems[] = {
  {"\\\\.\\DISPLAY1: 800 x 600, 32 bpp 60 Hz", 3},   {"\\\\.\\DISPLAY1: 1024 x 768, 32 bpp 60 Hz", 5},
  {"\\\\.\\DISPLAY1: 1280 x 720, 32 bpp 60 Hz", 6},  {"\\\\.\\DISPLAY1: 1280 x 1024, 32 bpp 75 Hz", 8},
  {"\\\\.\\DISPLAY1: 1600 x 900, 32 bpp 60 Hz", 11}, {"\\\\.\\DISPLAY1: 1920 x 1080, 32 bpp 60 Hz", 12},
};
const Item aspectItems[] = {{"4:3", 0}, {"16:10", 1}, {"16:9", 2}};
const int modeCount = sizeof(modeItems) / sizeof(modeItems[0]);
const int aspectCount = sizeof(aspectItems) / sizeof(aspectItems[0]);

struct Call {
  PlatDialogEvent event;
  int id;
};

struct ModelSeen {
  int modeRow, aspectRow, checked;
  intptr_t modeData, aspectData;
  int fullQuality;
};

struct Recorder {
  std::mutex lock;
  std::vector<Call> calls;
  std::atomic<int> cancels{0};
  int endAtInit = -1;         // >= 0: the procedure ends the dialog during INIT with it
  int changeOnCancel = 0;     // the procedure changes the model on the cancel command
  int runSeen = 0;
  ModelSeen atRun = {};
};
Recorder rec;

void fill(void *list, const Item *items, int count)
{
  for (int i = 0; i < count; i++) {
    int index = platListAddString(list, items[i].text);
    platListSetItemData(list, index, items[i].data);
  }
  platListSetCurSel(list, 0);
}

int testProc(PlatDialog *d, PlatDialogEvent event, int id)
{
  {
    std::lock_guard<std::mutex> guard(rec.lock);
    rec.calls.push_back({event, id});
  }
  void *modes = platDialogItem(d, PLAT_DLG_MODES), *aspects = platDialogItem(d, PLAT_DLG_ASPECTS);
  switch (event) {
  case PLAT_DIALOG_INIT:
    if (rec.endAtInit >= 0) {
      platDialogEnd(d, rec.endAtInit);
      return 1;
    }
    platDialogCheck(d, PLAT_DLG_FULLSCREEN, 1);
    fill(modes, modeItems, modeCount);
    fill(aspects, aspectItems, aspectCount);
    return 1;
  case PLAT_DIALOG_COMMAND:
    if (id == PLAT_DLG_RUN) {
      ModelSeen &s = rec.atRun;
      s.modeRow = platListGetCurSel(modes);
      s.aspectRow = platListGetCurSel(aspects);
      s.modeData = platListGetItemData(modes, s.modeRow);
      s.aspectData = platListGetItemData(aspects, s.aspectRow);
      s.checked = platDialogIsChecked(d, PLAT_DLG_FULLSCREEN);
      s.fullQuality = platDialogIsChecked(d, PLAT_DLG_FULLQUALITY);
      rec.runSeen = 1;
      platDialogEnd(d, 1);
    }
    if (id == PLAT_DLG_EXIT) platDialogEnd(d, 0);
    if (id == PLAT_DLG_CANCEL) {
      if (rec.changeOnCancel) {
        platListSetCurSel(aspects, 1);
        platDialogCheck(d, PLAT_DLG_FULLSCREEN, 0);
        platDialogCheck(d, PLAT_DLG_FULLQUALITY, 1);
      }
      rec.cancels++;
    }
    return 1;
  case PLAT_DIALOG_DESTROY:
    platDialogEnd(d, 0);
    return 1;
  }
  return 0;
}

// The calls that matter: INIT, DESTROY and the buttons' commands. List
// boxes also report focus changes as commands, which come and go with
// timing.
std::string trace(const std::vector<Call> &calls)
{
  std::string out;
  for (const Call &c : calls) {
    if (c.event == PLAT_DIALOG_COMMAND && c.id != PLAT_DLG_RUN && c.id != PLAT_DLG_EXIT &&
        c.id != PLAT_DLG_FULLSCREEN && c.id != PLAT_DLG_FULLQUALITY && c.id != PLAT_DLG_CANCEL)
      continue;
    if (!out.empty()) out += ", ";
    out += c.event == PLAT_DIALOG_INIT ? "INIT" : c.event == PLAT_DIALOG_DESTROY ? "DESTROY" : std::to_string(c.id);
  }
  return out;
}

// ---- the user's side (helper thread) ---------------------------------------------

HWND visibleDialog() { return FindWindowA("#32770", "DRUX"); }

// Polls until the dialog shows (Wine starts slowly) or platDialogRun returns.
HWND waitForDialog(const std::atomic<bool> &returned)
{
  for (int i = 0; i < 800 && !returned; i++) {
    HWND dlg = visibleDialog();
    if (dlg && IsWindowVisible(dlg)) return dlg;
    Sleep(25);
  }
  return nullptr;
}

template <typename Pred> bool waitUntil(Pred pred)
{
  for (int i = 0; i < 400; i++) {
    if (pred()) return true;
    Sleep(10);
  }
  return false;
}

HWND focusOf(HWND dlg)
{
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dlg, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// A key as the dialog's loop gets it: posted to the focused control, so
// IsDialogMessage decides what it means.
void pressKey(HWND dlg, WPARAM vk)
{
  HWND target = focusOf(dlg);
  if (!target) target = dlg;
  UINT scan = MapVirtualKeyA((UINT)vk, MAPVK_VK_TO_VSC);
  PostMessageA(target, WM_KEYDOWN, vk, 1 | (LPARAM)(scan << 16));
  PostMessageA(target, WM_KEYUP, vk, 1 | (LPARAM)(scan << 16) | (LPARAM)0xC0000000u);
}

void click(HWND dlg, int id) { SendMessageA(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

std::string listText(HWND list, int row)
{
  LRESULT len = SendMessageA(list, LB_GETTEXTLEN, (WPARAM)row, 0);
  if (len < 0) return "<LB_ERR>";
  std::string text((size_t)len + 1, '\0');
  SendMessageA(list, LB_GETTEXT, (WPARAM)row, (LPARAM)&text[0]);
  text.resize((size_t)len);
  return text;
}

void expectList(HWND dlg, int id, const Item *items, int count, int selected)
{
  HWND list = GetDlgItem(dlg, id);
  int got = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  if (!checkThat(got == count, "list %d has %d items, want %d", id, got, count)) return;
  for (int i = 0; i < count; i++) {
    std::string text = listText(list, i);
    checkThat(text == items[i].text, "list %d row %d reads \"%s\", want \"%s\"", id, i, text.c_str(), items[i].text);
    LRESULT data = SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0);
    checkThat(data == items[i].data, "list %d row %d has data %lld, want %lld", id, i, (long long)data,
           (long long)items[i].data);
  }
  int sel = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
  checkThat(sel == selected, "list %d has row %d selected, want %d", id, sel, selected);
}

struct ControlCase {
  int id;
  const char *className, *text;
};
const ControlCase controls[] = {
  {PLAT_DLG_MODES, "ListBox", ""},
  {PLAT_DLG_ASPECTS, "ListBox", ""},
  {PLAT_DLG_FULLSCREEN, "Button", "Fullscreen"},
  {PLAT_DLG_FULLQUALITY, "Button", "Full quality"},
  {PLAT_DLG_EXIT, "Button", "Exit"},
  {PLAT_DLG_RUN, "Button", "Run"},
};

void expectWindow(HWND dlg)
{
  LONG style = GetWindowLongA(dlg, GWL_STYLE), exStyle = GetWindowLongA(dlg, GWL_EXSTYLE);
  checkThat(!(style & WS_SYSMENU), "the dialog has a system menu (and so a close button)");
  checkThat((style & WS_CAPTION) == WS_CAPTION, "the dialog has no caption");
  checkThat(exStyle & WS_EX_TOPMOST, "the dialog is not topmost");
  checkThat(exStyle & WS_EX_TOOLWINDOW, "the dialog is not a tool window");

  // DS_CENTER centres on the monitor's work area (the whole screen here).
  RECT r;
  GetWindowRect(dlg, &r);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoA(MonitorFromWindow(dlg, MONITOR_DEFAULTTONEAREST), &mi);
  long dx = (r.left + r.right) - (mi.rcWork.left + mi.rcWork.right);
  long dy = (r.top + r.bottom) - (mi.rcWork.top + mi.rcWork.bottom);
  checkThat(labs(dx) <= 4 && labs(dy) <= 4, "dialog at (%ld,%ld)-(%ld,%ld) is not centred in (%ld,%ld)-(%ld,%ld)", r.left,
         r.top, r.right, r.bottom, mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom);

  LOGFONTA font = {};
  HFONT hfont = (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0);
  checkThat(hfont && GetObjectA(hfont, sizeof(font), &font) && strcmp(font.lfFaceName, "MS Sans Serif") == 0,
         "the dialog font is \"%s\", want \"MS Sans Serif\"", font.lfFaceName);

  for (const ControlCase &c : controls) {
    HWND control = GetDlgItem(dlg, c.id);
    if (!checkThat(control != nullptr, "no control %d", c.id)) continue;
    char name[64] = "", text[64] = "";
    GetClassNameA(control, name, sizeof(name));
    GetWindowTextA(control, text, sizeof(text));
    checkThat(_stricmp(name, c.className) == 0, "control %d is a %s, want %s", c.id, name, c.className);
    checkThat(strcmp(text, c.text) == 0, "control %d reads \"%s\", want \"%s\"", c.id, text, c.text);
  }
}

// Looks at everything, then picks the third mode and 16:9, unticks
// Fullscreen, ticks Full quality and clicks Run.
void inspectAndRun(HWND dlg)
{
  expectWindow(dlg);
  expectList(dlg, PLAT_DLG_MODES, modeItems, modeCount, 0);
  expectList(dlg, PLAT_DLG_ASPECTS, aspectItems, aspectCount, 0);
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLSCREEN) == BST_CHECKED, "Fullscreen is not ticked");
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLQUALITY) == BST_UNCHECKED, "Full quality is ticked");
  checkThat(focusOf(dlg) == GetDlgItem(dlg, PLAT_DLG_MODES), "focus does not start on the mode list");

  SendDlgItemMessageA(dlg, PLAT_DLG_MODES, LB_SETCURSEL, 2, 0);
  SendDlgItemMessageA(dlg, PLAT_DLG_ASPECTS, LB_SETCURSEL, 2, 0);
  click(dlg, PLAT_DLG_FULLSCREEN);
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLSCREEN) == BST_UNCHECKED, "a click did not untick Fullscreen");
  click(dlg, PLAT_DLG_FULLQUALITY);
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLQUALITY) == BST_CHECKED, "a click did not tick Full quality");
  click(dlg, PLAT_DLG_RUN);
}

// Escape: the procedure hears the cancel command and changes the model;
// the dialog stays and shows the change. Then "Exit".
void escapeThenExit(HWND dlg)
{
  pressKey(dlg, VK_ESCAPE);
  checkThat(waitUntil([] { return rec.cancels > 0; }), "Escape gave no cancel command");
  checkThat(IsWindow(dlg) && IsWindowVisible(dlg), "the dialog closed on Escape");
  int sel = (int)SendDlgItemMessageA(dlg, PLAT_DLG_ASPECTS, LB_GETCURSEL, 0, 0);
  checkThat(sel == 1, "the aspect list shows row %d after the procedure chose 1", sel);
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLSCREEN) == BST_UNCHECKED,
         "Fullscreen still ticked after the procedure cleared it");
  checkThat(IsDlgButtonChecked(dlg, PLAT_DLG_FULLQUALITY) == BST_CHECKED,
         "Full quality not ticked after the procedure ticked it");
  click(dlg, PLAT_DLG_EXIT);
}

// Tab moves modes -> aspects -> Fullscreen -> Full quality -> Exit and
// round to the modes again ("Run" is no tab stop); Return on the focused
// "Exit" clicks it.
void tabToExitAndReturn(HWND dlg)
{
  static const int order[] = {PLAT_DLG_ASPECTS, PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY, PLAT_DLG_EXIT,
                              PLAT_DLG_MODES,   PLAT_DLG_ASPECTS,    PLAT_DLG_FULLSCREEN,  PLAT_DLG_FULLQUALITY,
                              PLAT_DLG_EXIT};
  checkThat(focusOf(dlg) == GetDlgItem(dlg, PLAT_DLG_MODES), "focus does not start on the mode list");
  for (int id : order) {
    pressKey(dlg, VK_TAB);
    HWND want = GetDlgItem(dlg, id);
    if (!checkThat(waitUntil([&] { return focusOf(dlg) == want; }), "Tab did not move the focus to %d (it is on %d)", id,
                GetDlgCtrlID(focusOf(dlg))))
      return;
  }
  pressKey(dlg, VK_RETURN);
}

void returnInModeList(HWND dlg) { pressKey(dlg, VK_RETURN); }

void postQuit(HWND dlg) { PostThreadMessageA(GetWindowThreadProcessId(dlg, nullptr), WM_QUIT, 0, 0); }

// ---- cases -------------------------------------------------------------------

struct RunCase {
  const char *name;
  int endAtInit, changeOnCancel;
  void (*user)(HWND dlg);  // null: no dialog may show
  int result;
  const char *trace;
  int runSeen;
  ModelSeen atRun;
};

const RunCase runCases[] = {
  {"the controls show the model; Run reads the user's choices", -1, 0, inspectAndRun, 1, "INIT, 1003, 1004, 1001", 1,
   {2, 2, 0, 6, 2, 1}},
  {"Escape leaves the dialog open and shows the procedure's changes; Exit gives 0", -1, 1, escapeThenExit, 0,
   "INIT, 2, 1002", 0, {}},
  {"Tab goes round the tab stops; Return on the focused Exit exits", -1, 0, tabToExitAndReturn, 0, "INIT, 1002", 0,
   {}},
  {"Return in the mode list runs with the defaults", -1, 0, returnInModeList, 1, "INIT, 1001", 1, {0, 0, 1, 3, 0, 0}},
  {"a procedure that ends the dialog during INIT", 7, 0, nullptr, 7, "INIT", 0, {}},
  {"a quit message destroys the dialog: DESTROY, result 0", -1, 0, postQuit, 0, "INIT, DESTROY", 0, {}},
};

void runCase(const RunCase &c)
{
  checkBegin(c.name);
  {
    std::lock_guard<std::mutex> guard(rec.lock);
    rec.calls.clear();
  }
  rec.cancels = 0;
  rec.endAtInit = c.endAtInit;
  rec.changeOnCancel = c.changeOnCancel;
  rec.runSeen = 0;
  rec.atRun = ModelSeen{};

  std::atomic<bool> returned{false};
  std::thread helper([&] {
    if (!c.user) {
      int seen = 0;
      while (!returned) {
        HWND dlg = visibleDialog();
        seen |= dlg && IsWindowVisible(dlg);
        Sleep(5);
      }
      checkThat(!seen, "a dialog showed although the procedure ended it during INIT");
      return;
    }
    HWND dlg = waitForDialog(returned);
    if (returned) {
      checkThat(false, "platDialogRun returned before the dialog showed");
      return;
    }
    if (dlg) {
      c.user(dlg);
      if (waitUntil([&] { return returned.load(); })) return;
      // Leave nothing hanging: close it the user's way, or give up.
      checkThat(false, "the dialog is still open after the case's input");
      click(dlg, PLAT_DLG_EXIT);
      if (waitUntil([&] { return returned.load(); })) return;
    }
    printf("FAIL %s: the dialog %s; giving up\n", c.name, dlg ? "does not close" : "did not show");
    fflush(stdout);
    _exit(1);
  });
  int result = platDialogRun(testProc);
  returned = true;
  helper.join();
  // A WM_QUIT ending the dialog's loop is posted again for the caller's
  // loop; take it off so the next case's dialog gets a clean queue.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }

  checkThat(result == c.result, "platDialogRun gave %d, want %d", result, c.result);
  std::string got;
  {
    std::lock_guard<std::mutex> guard(rec.lock);
    got = trace(rec.calls);
  }
  checkThat(got == c.trace, "the procedure got [%s], want [%s]", got.c_str(), c.trace);
  checkThat(rec.runSeen == c.runSeen, "the procedure %s Run", rec.runSeen ? "saw" : "did not see");
  if (c.runSeen && rec.runSeen) {
    const ModelSeen &s = rec.atRun, &w = c.atRun;
    checkThat(s.modeRow == w.modeRow && s.modeData == w.modeData, "at Run the mode was row %d data %lld, want %d %lld",
           s.modeRow, (long long)s.modeData, w.modeRow, (long long)w.modeData);
    checkThat(s.aspectRow == w.aspectRow && s.aspectData == w.aspectData,
           "at Run the aspect was row %d data %lld, want %d %lld", s.aspectRow, (long long)s.aspectData, w.aspectRow,
           (long long)w.aspectData);
    checkThat(s.checked == w.checked, "at Run Fullscreen was %d, want %d", s.checked, w.checked);
    checkThat(s.fullQuality == w.fullQuality, "at Run Full quality was %d, want %d", s.fullQuality, w.fullQuality);
  }
  checkThat(visibleDialog() == nullptr, "a dialog window is left after platDialogRun returned");
  checkEnd();
}

// ---- the template as the program carries it ------------------------------------------

struct TemplateItem {
  int id;
  WORD classAtom;  // the predefined class's ordinal
  const char *className, *text;
  DWORD style, exStyle;
  short x, y, cx, cy;
};
const DWORD child = WS_CHILD | WS_VISIBLE;
const TemplateItem templateItems[] = {
  {PLAT_DLG_MODES, 0x83, "ListBox", "",
   child | WS_VSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, 3, 3, 144, 39},
  {PLAT_DLG_ASPECTS, 0x83, "ListBox", "", child | WS_TABSTOP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
   WS_EX_CLIENTEDGE, 150, 3, 33, 39},
  {PLAT_DLG_FULLSCREEN, 0x80, "Button", "Fullscreen", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 3, 48, 46, 11},
  {PLAT_DLG_FULLQUALITY, 0x80, "Button", "Full quality", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 52, 48, 56, 11},
  {PLAT_DLG_EXIT, 0x80, "Button", "Exit", child | WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT, 0, 114, 45, 34, 15},
  {PLAT_DLG_RUN, 0x80, "Button", "Run", child | BS_DEFPUSHBUTTON | BS_FLAT, 0, 150, 45, 34, 15},
};

// Reads a DLGTEMPLATEEX: words, dwords, strings or ordinals, aligned items.
struct TemplateReader {
  const BYTE *base, *p, *end;
  bool ok = true;
  bool has(size_t n)
  {
    if ((size_t)(end - p) < n) ok = false;
    return ok;
  }
  WORD word()
  {
    if (!has(2)) return 0;
    WORD w;
    memcpy(&w, p, 2);
    p += 2;
    return w;
  }
  DWORD dword()
  {
    DWORD lo = word();
    return lo | (DWORD)word() << 16;
  }
  std::string text()
  {
    std::string s;
    for (WORD c; (c = word()) != 0 && ok;) s += c < 128 ? (char)c : '?';
    return s;
  }
  // An ordinal as "#<n>", a name as itself.
  std::string nameOrOrdinal()
  {
    if (!has(2)) return "";
    WORD first;
    memcpy(&first, p, 2);
    if (first == 0xFFFF) {
      p += 2;
      return "#" + std::to_string(word());
    }
    return text();
  }
  void alignDword()
  {
    size_t offset = (size_t)(p - base);
    p += (4 - offset % 4) % 4;
  }
};

void checkTemplate()
{
  checkBegin("the template: DIALOGEX 101 with its six controls");
  HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCEA(PLAT_IDD_SETUP), (LPCSTR)RT_DIALOG);
  if (!checkThat(res != nullptr, "the program has no dialog resource %d", PLAT_IDD_SETUP)) return checkEnd();
  const BYTE *data = (const BYTE *)LockResource(LoadResource(nullptr, res));
  TemplateReader r{data, data, data + SizeofResource(nullptr, res)};

  WORD version = r.word(), signature = r.word();
  checkThat(version == 1 && signature == 0xFFFF, "not a DIALOGEX template");
  r.dword();  // help id
  DWORD exStyle = r.dword(), style = r.dword();
  WORD count = r.word();
  short x = (short)r.word(), y = (short)r.word(), cx = (short)r.word(), cy = (short)r.word();
  checkThat(style == (WS_VISIBLE | WS_CAPTION | DS_CENTER | DS_SETFONT), "dialog style %#lx", (unsigned long)style);
  checkThat(exStyle == (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), "dialog extended style %#lx", (unsigned long)exStyle);
  checkThat(x == 6 && y == 5 && cx == 186 && cy == 63, "dialog at %d,%d size %dx%d", x, y, cx, cy);
  std::string menu = r.nameOrOrdinal(), windowClass = r.nameOrOrdinal(), title = r.text();
  checkThat(menu.empty() && windowClass.empty(), "the template names a menu or a class");
  checkThat(title == "DRUX", "caption \"%s\"", title.c_str());
  WORD points = r.word();
  r.word();  // weight
  r.word();  // italic, charset
  std::string face = r.text();
  checkThat(points == 8 && face == "MS Sans Serif", "font %u point \"%s\"", points, face.c_str());
  if (!checkThat(count == sizeof(templateItems) / sizeof(templateItems[0]), "%u controls", count)) return checkEnd();

  // In template order, which is also the tab order.
  for (const TemplateItem &want : templateItems) {
    r.alignDword();
    r.dword();  // help id
    DWORD itemExStyle = r.dword(), itemStyle = r.dword();
    short ix = (short)r.word(), iy = (short)r.word(), icx = (short)r.word(), icy = (short)r.word();
    int id = (int)r.dword();
    std::string cls = r.nameOrOrdinal(), text = r.nameOrOrdinal();
    r.p += r.word();  // creation data
    if (!checkThat(r.ok, "the template ends early")) break;
    checkThat(id == want.id, "control id %d, want %d", id, want.id);
    checkThat(cls == "#" + std::to_string(want.classAtom) || _stricmp(cls.c_str(), want.className) == 0,
           "control %d class %s, want %s", id, cls.c_str(), want.className);
    checkThat(text == want.text, "control %d text \"%s\", want \"%s\"", id, text.c_str(), want.text);
    checkThat(itemStyle == want.style, "control %d style %#lx, want %#lx", id, (unsigned long)itemStyle,
           (unsigned long)want.style);
    checkThat(itemExStyle == want.exStyle, "control %d extended style %#lx, want %#lx", id, (unsigned long)itemExStyle,
           (unsigned long)want.exStyle);
    checkThat(ix == want.x && iy == want.y && icx == want.cx && icy == want.cy, "control %d at %d,%d size %dx%d", id, ix,
           iy, icx, icy);
  }
  checkEnd();
}

const char *const missingTemplateCase = "without the template platDialogRun gives PLAT_DIALOG_FAILED";

// In a copy of this program without the template (--no-resource); the
// parent reports the case, so only failures are printed here.
int runWithoutTemplate()
{
  checkBegin(missingTemplateCase);
  if (!checkThat(FindResourceA(nullptr, MAKEINTRESOURCEA(PLAT_IDD_SETUP), (LPCSTR)RT_DIALOG) == nullptr,
              "this copy still carries the template"))
    return 1;
  int result = platDialogRun(testProc);
  checkThat(result == PLAT_DIALOG_FAILED, "platDialogRun gave %d, want %d", result, PLAT_DIALOG_FAILED);
  checkThat(rec.calls.empty(), "the procedure was called %lu times", (unsigned long)rec.calls.size());
  checkThat(visibleDialog() == nullptr, "a dialog window is left");
  return checkCaseFailures() ? 1 : 0;
}

// Copies this program, takes the resources out of the copy (the template
// is its only one) and runs the copy with --no-resource: the same code,
// only the template missing. (Wine 8 keeps a resource that UpdateResource
// is told to delete, so all of them go.)
void checkMissingTemplate()
{
  checkBegin(missingTemplateCase);
  char self[MAX_PATH], dir[MAX_PATH], copy[MAX_PATH + 64], cmd[2 * MAX_PATH + 64];
  GetModuleFileNameA(nullptr, self, sizeof(self));
  GetTempPathA(sizeof(dir), dir);
  snprintf(copy, sizeof(copy), "%stest_win32_dialog_%lu.exe", dir, (unsigned long)GetCurrentProcessId());
  if (!checkThat(CopyFileA(self, copy, FALSE), "cannot copy %s to %s", self, copy)) return checkEnd();
  HANDLE update = BeginUpdateResourceA(copy, TRUE);
  bool removed = update && EndUpdateResourceA(update, FALSE);
  if (checkThat(removed, "cannot take the template out of %s (error %lu)", copy, (unsigned long)GetLastError())) {
    snprintf(cmd, sizeof(cmd), "\"%s\" --no-resource", copy);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    fflush(stdout);
    if (checkThat(CreateProcessA(copy, cmd, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi), "cannot start %s",
               copy)) {
      DWORD code = 1;
      if (checkThat(WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0, "the copy does not end"))
        GetExitCodeProcess(pi.hProcess, &code);
      else
        TerminateProcess(pi.hProcess, 1);
      checkThat(code == 0, "the copy without the template failed (exit code %lu)", (unsigned long)code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  DeleteFileA(copy);
  checkEnd();
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc > 1 && strcmp(argv[1], "--no-resource") == 0) return runWithoutTemplate();
  checkTemplate();
  for (const RunCase &c : runCases) runCase(c);
  checkMissingTemplate();
  return checkSummary();
}
