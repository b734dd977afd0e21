// The program's own setup dialog in an SDL window (plat_dialog_view.h),
// for systems where the GTK module cannot be used.
#pragma once
#include "plat_dialog.h"

// As platDialogRun. PLAT_DIALOG_FAILED, before the procedure is called,
// when SDL has no desktop to show a window on (no display, or a video
// driver without input such as "offscreen").
int platSdlDialogRun(PlatDialogProc proc);
