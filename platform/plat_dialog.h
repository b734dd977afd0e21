// Platform layer: the modal setup dialog. The engine supplies the contents
// through the list operations below (shaped like list-box messages, so the
// engine's dialog procedure keeps its error checks); the backend builds the
// window. The GTK 3 backend is plat_dialog_gtk.cpp.
#pragma once
#include <stdint.h>

enum {
  PLAT_DLG_RUN = 1001,
  PLAT_DLG_EXIT = 1002,
  PLAT_DLG_FULLSCREEN = 1003,
  PLAT_DLG_MODES = 1005,
  PLAT_DLG_ASPECTS = 1006,
};
enum { PLAT_LB_ERR = -1 };

typedef struct PlatDialog PlatDialog;

enum PlatDialogEvent { PLAT_DIALOG_INIT, PLAT_DIALOG_COMMAND, PLAT_DIALOG_DESTROY };
// Returns nonzero when handled.
typedef int (*PlatDialogProc)(PlatDialog *dialog, PlatDialogEvent event, int controlId);

// Runs the modal dialog; returns the result passed to platDialogEnd.
int platDialogRun(PlatDialogProc proc);
void platDialogEnd(PlatDialog *dialog, int result);
// Null when the dialog has no such control.
void *platDialogItem(PlatDialog *dialog, int controlId);
void platDialogCheck(PlatDialog *dialog, int controlId, int checked);
int platDialogIsChecked(PlatDialog *dialog, int controlId);
// List operations; PLAT_LB_ERR on failure.
int platListAddString(void *list, const char *text);
int platListSetItemData(void *list, int index, intptr_t data);
intptr_t platListGetItemData(void *list, int index);
int platListSetCurSel(void *list, int index);
int platListGetCurSel(void *list);
