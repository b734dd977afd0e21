// The GTK module's one exported symbol: its table of operations. Built
// with hidden symbols, so the module's own copy of the dialog model
// (plat_dialog.cpp, the same code the program has) never meets the
// program's.
#include "plat_gtk.h"
#include "plat_gtk_module.h"

static const PlatGtkModule table = {PLAT_GTK_MODULE_VERSION, platGtkDialogRun, platGtkMessageBox};

extern "C" __attribute__((visibility("default"))) const PlatGtkModule *platGtkModule(void) { return &table; }
