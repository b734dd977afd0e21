// The GTK module, lib/quenzal-gtk.so beside the programs: the setup dialog
// and the message boxes drawn with GTK 3. The programs link no GTK; they
// load the module when they first need it (plat_gtk_load.cpp), so they also
// start on systems without GTK, and use their own dialog there.
#pragma once
#include "plat_dialog.h"

#define PLAT_GTK_MODULE_FILE "quenzal-gtk.so"
#define PLAT_GTK_MODULE_ENTRY "platGtkModule"
// Raised whenever the table below changes: a module from another build is
// then left alone.
enum { PLAT_GTK_MODULE_VERSION = 1 };

struct PlatGtkModule {
  int version;
  // As platDialogRun; PLAT_DIALOG_FAILED, before the procedure is called,
  // when GTK cannot start (no display).
  int (*dialogRun)(PlatDialogProc proc);
  // A modal box titled "DRUX"; 0 when GTK cannot show it.
  int (*messageBox)(const char *text, int isError);
};
typedef const PlatGtkModule *(*PlatGtkModuleEntry)(void);

// The program's side: the module, loaded on the first call; null when it
// is not there, GTK is not installed, or QUENZAL_NO_GTK is set (which
// gives the program's own dialog and SDL's message box).
const PlatGtkModule *platGtkLoad(void);
