// The setup dialog: display mode, screen aspect, full screen and full
// quality (the render scale pinned at full size). The procedure only talks
// to the platform's dialog model, so it reads the same whichever backend
// shows the window.
#include <stdio.h>
#include "drux_core.h"
#include "drux_dialog.h"
#include "drux_scale.h"   // druxFullQuality
#include "drux_window.h"

int (*druxDialogEnumMode)(int index, PlatDisplayMode *mode) = platEnumDisplayMode;

int druxDialogModeListed(const PlatDisplayMode *m, int anySize)
{
  if (m->bitsPerPixel < 32) return 0;
  if (anySize) return 1;
  return m->width >= 640 && m->width <= 1920 && m->height >= 360 && m->height <= 1080;
}

struct AspectChoice {
  const char *text;
  const char *addError, *dataError;
};
static const AspectChoice aspectChoices[3] = {
  {"4:3", "Error 7989", "Error 7619"},
  {"16:10", "Error 8661", "Error 6561"},
  {"16:9", "Error 8491", "Error 9914"},
};
static const float aspectValues[3] = {1.3333334f, 1.6f, 1.7777778f};

// Under the developer override druxFatal returns; each step then goes on
// with what it has but never uses a missing list.
static void fillModes(PlatDialog *d)
{
  void *list = platDialogItem(d, PLAT_DLG_MODES);
  if (!list) druxFatal("Error 7251");
  int listed = 0;
  if (list) {
    int anySize = druxOverride();
    PlatDisplayMode mode;
    for (int i = 0; druxDialogEnumMode(i, &mode); i++) {
      if (!druxDialogModeListed(&mode, anySize)) continue;
      char text[128];
      snprintf(text, sizeof(text), "%.*s: %d x %d, %d bpp %d Hz", (int)sizeof(mode.deviceName), mode.deviceName,
               mode.width, mode.height, mode.bitsPerPixel, mode.frequency);
      int index = platListAddString(list, text);
      if (index == PLAT_LB_ERR) {
        druxFatal("Error 5127");
        continue;
      }
      if (platListSetItemData(list, index, i) == PLAT_LB_ERR) druxFatal("Error 1189");
      if (listed == 0 && platListSetCurSel(list, index) == PLAT_LB_ERR) druxFatal("Error 8812");
      listed++;
    }
  }
  if (listed == 0) druxFatalf("Could not find any suitable display modes");
}

static void fillAspects(PlatDialog *d)
{
  void *list = platDialogItem(d, PLAT_DLG_ASPECTS);
  if (!list) {
    druxFatal("Error 6109");
    return;
  }
  for (int k = 0; k < 3; k++) {
    int index = platListAddString(list, aspectChoices[k].text);
    if (index == PLAT_LB_ERR) {
      druxFatal(aspectChoices[k].addError);
      continue;
    }
    if (platListSetItemData(list, index, k) == PLAT_LB_ERR) druxFatal(aspectChoices[k].dataError);
    // 4:3 is the default.
    if (k == 0 && platListSetCurSel(list, index) == PLAT_LB_ERR) druxFatal("Error 1231");
  }
}

// The selected item's data, or fatal with the matching message; 0 when
// there is none (only under the override).
static int selectedData(PlatDialog *d, int id, const char *missing, const char *noSelection, const char *noData,
                        intptr_t *data)
{
  void *list = platDialogItem(d, id);
  if (!list) {
    druxFatal(missing);
    return 0;
  }
  int sel = platListGetCurSel(list);
  if (sel == PLAT_LB_ERR) {
    druxFatal(noSelection);
    return 0;
  }
  *data = platListGetItemData(list, sel);
  if (*data == PLAT_LB_ERR) {
    druxFatal(noData);
    return 0;
  }
  return 1;
}

static void run(PlatDialog *d)
{
  druxFullscreen = platDialogIsChecked(d, PLAT_DLG_FULLSCREEN) ? 1 : 0;
  druxFullQuality = platDialogIsChecked(d, PLAT_DLG_FULLQUALITY) ? 1 : 0;
  intptr_t data;
  if (selectedData(d, PLAT_DLG_MODES, "Error 9456", "Error 7678", "Error 3256", &data)) druxDisplayMode = (int)data;
  if (selectedData(d, PLAT_DLG_ASPECTS, "Error 4589", "Error 9822", "Error 6123", &data)) {
    if (data >= 0 && data < 3)
      druxAspect = aspectValues[data];
    else
      druxFatal("Error 9218");
  }
  druxSetAspect(druxAspect);
  platDialogEnd(d, 1);
}

int druxSetupDialogProc(PlatDialog *d, PlatDialogEvent event, int controlId)
{
  switch (event) {
  case PLAT_DIALOG_INIT:
    platDialogCheck(d, PLAT_DLG_FULLSCREEN, 1);
    fillModes(d);
    fillAspects(d);
    return 1;
  case PLAT_DIALOG_COMMAND:
    if (controlId == PLAT_DLG_RUN) run(d);
    if (controlId == PLAT_DLG_EXIT) platDialogEnd(d, 0);
    // Anything else, the cancel command of Escape included, is ignored.
    return 1;
  case PLAT_DIALOG_DESTROY:
    platDialogEnd(d, 0);
    return 1;
  }
  return 0;
}

int druxSetupDialog(void)
{
  int result = platDialogRun(druxSetupDialogProc);
  if (result == PLAT_DIALOG_FAILED) {
    druxFatal("Could not open the setup dialog");
    return 0;
  }
  return result;
}
