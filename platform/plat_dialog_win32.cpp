// Win32 backend of the setup dialog: the template of plat_dialog_win32.rc
// run as a modal dialog box. The controls show the dialog model of
// plat_dialog.cpp; before each command the user's choices are copied back
// into the model, so the engine's procedure only ever reads the model.
#include <windows.h>
#include "plat_dialog.h"

struct Win32DialogView {
  PlatDialog *model;
  PlatDialogProc proc;
  int shown;   // the controls hold the model: commands may read them
  int inProc;  // the procedure runs (its error boxes pump messages)
};

static const int checkBoxes[2] = {PLAT_DLG_FULLSCREEN, PLAT_DLG_FULLQUALITY};

static void fillList(HWND dlg, int id, void *list)
{
  SendDlgItemMessageA(dlg, id, LB_RESETCONTENT, 0, 0);
  for (int i = 0, n = platListCount(list); i < n; i++) {
    LRESULT index = SendDlgItemMessageA(dlg, id, LB_ADDSTRING, 0, (LPARAM)platListText(list, i));
    if (index >= 0) SendDlgItemMessageA(dlg, id, LB_SETITEMDATA, (WPARAM)index, (LPARAM)platListGetItemData(list, i));
  }
}

// Model -> controls. The lists' texts are written once; afterwards only the
// selections and the check boxes follow the model, as in the GTK view.
static void showModel(HWND dlg, PlatDialog *model, int withTexts)
{
  static const int lists[2] = {PLAT_DLG_MODES, PLAT_DLG_ASPECTS};
  for (int id : lists) {
    void *list = platDialogItem(model, id);
    if (!list) continue;
    if (withTexts) fillList(dlg, id, list);
    // A bad index (PLAT_LB_ERR included) clears the selection.
    SendDlgItemMessageA(dlg, id, LB_SETCURSEL, (WPARAM)platListGetCurSel(list), 0);
  }
  for (int id : checkBoxes) CheckDlgButton(dlg, id, platDialogIsChecked(model, id) ? BST_CHECKED : BST_UNCHECKED);
}

// Controls -> model: what the user picked since the last command.
static void readControls(HWND dlg, PlatDialog *model)
{
  static const int lists[2] = {PLAT_DLG_MODES, PLAT_DLG_ASPECTS};
  for (int id : lists)
    if (void *list = platDialogItem(model, id))
      platListSetCurSel(list, (int)SendDlgItemMessageA(dlg, id, LB_GETCURSEL, 0, 0));
  for (int id : checkBoxes) platDialogCheck(model, id, IsDlgButtonChecked(dlg, id) == BST_CHECKED);
}

static int endIfDone(HWND dlg, PlatDialog *model)
{
  int result;
  if (!platDialogEnded(model, &result)) return 0;
  EndDialog(dlg, result);
  return 1;
}

static INT_PTR CALLBACK dialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  Win32DialogView *v = (Win32DialogView *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
  case WM_INITDIALOG:
    v = (Win32DialogView *)lParam;
    SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)v);
    v->model = platDialogCreate();
    if (!v->model) {
      EndDialog(dlg, PLAT_DIALOG_FAILED);
      return TRUE;
    }
    // The procedure fills the model while the window is still hidden.
    v->inProc = 1;
    v->proc(v->model, PLAT_DIALOG_INIT, 0);
    v->inProc = 0;
    if (endIfDone(dlg, v->model)) return TRUE;
    showModel(dlg, v->model, 1);
    v->shown = 1;
    return TRUE;  // focus to the first tab stop: the mode list

  case WM_COMMAND:
    // Enter gives the default button's command (Run), Escape and a close
    // request IDCANCEL; list focus changes arrive here too and are passed
    // on like any other command the procedure ignores.
    if (!v || !v->shown || v->inProc || platDialogEnded(v->model, nullptr)) return FALSE;
    readControls(dlg, v->model);
    v->inProc = 1;
    v->proc(v->model, PLAT_DIALOG_COMMAND, LOWORD(wParam));
    v->inProc = 0;
    if (!endIfDone(dlg, v->model)) showModel(dlg, v->model, 0);
    return TRUE;

  case WM_WINDOWPOSCHANGING:
    // An ended dialog never shows. Windows keeps one that ended during
    // WM_INITDIALOG hidden; Wine would flash it up before destroying it.
    if (v && v->model && platDialogEnded(v->model, nullptr)) ((WINDOWPOS *)lParam)->flags &= ~SWP_SHOWWINDOW;
    return FALSE;

  case WM_DESTROY:
    // Destroyed without EndDialog (a WM_QUIT in the dialog's loop): the
    // procedure hears of it and must end the dialog, as it has no window.
    if (v && v->model && !platDialogEnded(v->model, nullptr)) {
      v->proc(v->model, PLAT_DIALOG_DESTROY, 0);
      if (!platDialogEnded(v->model, nullptr)) platDialogEnd(v->model, 0);
    }
    return FALSE;
  }
  return FALSE;
}

int platDialogRun(PlatDialogProc proc)
{
  Win32DialogView v = {};
  v.proc = proc;
  // The template is a resource of the program itself; DialogBoxParam gives
  // -1 without a window when it is missing.
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(PLAT_IDD_SETUP), nullptr, dialogProc, (LPARAM)&v);
  if (!v.model) return PLAT_DIALOG_FAILED;
  int result = 0;
  platDialogEnded(v.model, &result);
  platDialogFree(v.model);
  return result;
}
