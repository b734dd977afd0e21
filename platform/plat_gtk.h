// GTK 3 for the Linux backend's windows of its own (the setup dialog, the
// message boxes); started once, on first use. All of it lives in the GTK
// module (plat_gtk_module.h), which the programs load at run time.
#pragma once
#include "plat_dialog.h"

// 1 when GTK can show windows (a display is there); the C locale is left
// alone, since the loaders parse numbers with "." afterwards.
int platGtkStart(void);
// Handles every pending GTK event and waits until the X server has them,
// so nothing of a closed window stays on screen or in the queues.
void platGtkDrain(void);
// A modal message box, "DRUX" in its title bar: it takes the keyboard focus
// and closes with OK, Return or Escape. 0 when GTK cannot show it.
int platGtkMessageBox(const char *text, int isError);
// The setup dialog, as platDialogRun.
int platGtkDialogRun(PlatDialogProc proc);
