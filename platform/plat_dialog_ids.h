// The setup dialog's template and control ids as plain #defines: the
// resource script (plat_dialog_win32.rc, read by windres' C preprocessor)
// and the C++ code (plat_dialog.h) take them from here.
#ifndef PLAT_DIALOG_IDS_H
#define PLAT_DIALOG_IDS_H

#define PLAT_IDD_SETUP 101       // the DIALOGEX resource
#define PLAT_IDC_CANCEL 2        // IDCANCEL: Escape or a close request
#define PLAT_IDC_RUN 1001        // default button
#define PLAT_IDC_EXIT 1002
#define PLAT_IDC_FULLSCREEN 1003
#define PLAT_IDC_FULLQUALITY 1004
#define PLAT_IDC_MODES 1005
#define PLAT_IDC_ASPECTS 1006

#endif
