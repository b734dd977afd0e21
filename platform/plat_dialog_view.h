// The program's own setup dialog, for systems without GTK: its layout, the
// keyboard focus, what keys and the mouse do, and its picture, all read
// from and written to the dialog model (plat_dialog.cpp), so the engine's
// procedure works as with any other backend. Nothing here knows a window:
// plat_dialog_sdl.cpp gives it one and its events, the tests call it
// directly.
//
// Looks and works like the GTK dialog: the mode list (scrolling) and the
// aspect list side by side; below them "Fullscreen", "Full quality",
// "Exit" and the default button "Run". Tab and Shift+Tab move the focus
// through the lists, the check boxes and "Exit" ("Run" takes no focus);
// the arrows, Home, End, Page Up and Page Down move a list's selection;
// Space toggles a check box or presses "Exit"; Enter runs, except on
// "Exit", which takes it as its own click; Escape gives the cancel command.
#pragma once
#include "plat_canvas.h"
#include "plat_dialog.h"

enum PlatDialogKey {
  PLAT_KEY_TAB, PLAT_KEY_BACKTAB, PLAT_KEY_UP, PLAT_KEY_DOWN, PLAT_KEY_HOME, PLAT_KEY_END,
  PLAT_KEY_PAGE_UP, PLAT_KEY_PAGE_DOWN, PLAT_KEY_SPACE, PLAT_KEY_RETURN, PLAT_KEY_ESCAPE
};

struct PlatRect {
  int x, y, w, h;
};

struct PlatDialogView {
  PlatDialog *model;
  PlatDialogProc proc;
  int width, height;   // the window's inside, in pixels
  PlatRect modes, aspects, fullscreen, fullQuality, exitButton, runButton;
  int modeRows;        // rows the mode list shows at once
  int modesTop;        // the first of them
  int focus;           // the control with the keyboard focus
  int pressed;         // the control under the held mouse button; 0 when none
  int dragging;        // 1 while the mode list's scroll handle is held
  int dragOffset;      // where in the handle it was taken, in pixels
};

// Lays the dialog out for the model's texts (after PLAT_DIALOG_INIT) and
// gives the mode list the focus with its selection in view.
void platDialogViewStart(PlatDialogView *v, PlatDialog *model, PlatDialogProc proc);
void platDialogViewKey(PlatDialogView *v, PlatDialogKey key);
// The left mouse button going down, moving while down, and going up.
void platDialogViewPress(PlatDialogView *v, int x, int y);
void platDialogViewDrag(PlatDialogView *v, int x, int y);
void platDialogViewRelease(PlatDialogView *v, int x, int y);
// The wheel over the dialog: notches, positive towards the user (down).
void platDialogViewWheel(PlatDialogView *v, int x, int y, int notches);
// A close request from the window manager: the cancel command.
void platDialogViewClose(PlatDialogView *v);
// Draws the whole dialog into a canvas of width x height.
void platDialogViewPaint(const PlatDialogView *v, PlatCanvas *c);

// What lies at a point: a control id (0 for none) and, over a list's
// rows, the row (else -1).
int platDialogViewHit(const PlatDialogView *v, int x, int y, int *row);
// The mode list's scroll handle (h 0 when every row is in view).
PlatRect platDialogViewHandle(const PlatDialogView *v);
