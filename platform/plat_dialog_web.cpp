// Browser backend of the setup dialog: there is none to show. The page's
// start screen takes its place (aspect, full screen, full quality) and
// starts the show with a size, so the engine's set-up never asks for it;
// a caller that does learns that no dialog can be shown here.
#include "plat_dialog.h"

int platDialogRun(PlatDialogProc) { return PLAT_DIALOG_FAILED; }
