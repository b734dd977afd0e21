// The setup dialog on Linux: GTK's, when the GTK module loads and GTK can
// start; else the program's own, drawn without GTK.
#include "plat_dialog.h"
#include "plat_dialog_sdl.h"
#include "plat_gtk_module.h"

int platDialogRun(PlatDialogProc proc)
{
  if (const PlatGtkModule *gtk = platGtkLoad()) {
    int result = gtk->dialogRun(proc);
    if (result != PLAT_DIALOG_FAILED) return result;
  }
  return platSdlDialogRun(proc);
}
