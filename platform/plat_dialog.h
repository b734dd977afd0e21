// Platform layer: the modal setup dialog. The engine fills and reads the
// dialog through the list operations below (shaped like list-box messages,
// so the engine's dialog procedure keeps its error checks). The operations
// work on a platform-neutral model of the dialog (plat_dialog.cpp); a
// backend shows the model as a window and writes the user's choices back
// into it. The GTK 3 backend is plat_dialog_gtk.cpp, the Win32 one
// plat_dialog_win32.cpp with its template in plat_dialog_win32.rc.
#pragma once
#include <stdint.h>
#include "plat_dialog_ids.h"  // the ids, shared with the Win32 resource script

enum {
  PLAT_DLG_CANCEL = PLAT_IDC_CANCEL,  // Escape or a close request: the cancel command
  PLAT_DLG_RUN = PLAT_IDC_RUN,
  PLAT_DLG_EXIT = PLAT_IDC_EXIT,
  PLAT_DLG_FULLSCREEN = PLAT_IDC_FULLSCREEN,
  PLAT_DLG_FULLQUALITY = PLAT_IDC_FULLQUALITY,  // pins the render scale at full size
  PLAT_DLG_MODES = PLAT_IDC_MODES,
  PLAT_DLG_ASPECTS = PLAT_IDC_ASPECTS,
};
enum { PLAT_LB_ERR = -1 };
// platDialogRun's result when no dialog could be shown (no display).
enum { PLAT_DIALOG_FAILED = -1 };

typedef struct PlatDialog PlatDialog;

enum PlatDialogEvent { PLAT_DIALOG_INIT, PLAT_DIALOG_COMMAND, PLAT_DIALOG_DESTROY };
// Returns nonzero when handled.
typedef int (*PlatDialogProc)(PlatDialog *dialog, PlatDialogEvent event, int controlId);

// Runs the modal dialog: the procedure gets PLAT_DIALOG_INIT before the
// window is shown, then the commands of its buttons. Returns the result
// passed to platDialogEnd, or PLAT_DIALOG_FAILED when the dialog cannot be
// shown. Nothing of the dialog is left on screen when it returns.
int platDialogRun(PlatDialogProc proc);
void platDialogEnd(PlatDialog *dialog, int result);

// The model alone, without a window: the backend's starting point and what
// tests drive. A new model has every control, empty lists, nothing
// selected and both check boxes cleared.
PlatDialog *platDialogCreate(void);
void platDialogFree(PlatDialog *dialog);
// 1 once platDialogEnd was called; its result goes to *result.
int platDialogEnded(PlatDialog *dialog, int *result);
// Takes the control away from the model (platDialogItem gives null for it),
// as a backend without that control would.
void platDialogRemoveItem(PlatDialog *dialog, int controlId);

// Null when the dialog has no such control.
void *platDialogItem(PlatDialog *dialog, int controlId);
// The check boxes (PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY); other ids
// are not checkable and read as cleared.
void platDialogCheck(PlatDialog *dialog, int controlId, int checked);
int platDialogIsChecked(PlatDialog *dialog, int controlId);
// List operations; PLAT_LB_ERR on failure (bad index, out of memory,
// nothing selected).
int platListAddString(void *list, const char *text);
int platListSetItemData(void *list, int index, intptr_t data);
intptr_t platListGetItemData(void *list, int index);
int platListSetCurSel(void *list, int index);
int platListGetCurSel(void *list);
int platListCount(void *list);
// The item's text; null for a bad index.
const char *platListText(void *list, int index);
