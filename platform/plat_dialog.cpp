// The setup dialog's model: two lists, two check boxes and the end result.
// Every backend keeps its widgets in step with this, so the engine's dialog
// procedure runs unchanged on any of them and in tests without a display.
#include <stdlib.h>
#include <string.h>
#include "plat_dialog.h"

struct PlatListItem {
  char *text;
  intptr_t data;
};

// Owns the item array and each item's text. The first count entries are in use; capacity is how
// many fit before the array must grow.
struct PlatList {
  PlatListItem *items;
  int count, capacity;
  int selected;   // -1: none
  int present;
};

struct PlatCheckBox {
  int checked;
  int present;
};

struct PlatDialog {
  PlatList modes, aspects;
  PlatCheckBox fullscreen, fullQuality;
  int ended, result;
};

// calloc already leaves the lists empty, the boxes cleared and the dialog not ended, so just the
// fields that start nonzero are set.
PlatDialog *platDialogCreate(void)
{
  PlatDialog *d = (PlatDialog *)calloc(1, sizeof(PlatDialog));
  if (!d) return nullptr;
  d->modes.selected = d->aspects.selected = -1;
  d->modes.present = d->aspects.present = 1;
  d->fullscreen.present = d->fullQuality.present = 1;
  return d;
}

static void freeList(PlatList *l)
{
  for (int i = 0; i < l->count; i++) free(l->items[i].text);
  free(l->items);
  *l = PlatList{};
}

void platDialogFree(PlatDialog *d)
{
  if (!d) return;
  freeList(&d->modes);
  freeList(&d->aspects);
  free(d);
}

// Only records the outcome; a later call overwrites the result of an earlier one.
void platDialogEnd(PlatDialog *d, int result)
{
  d->ended = 1;
  d->result = result;
}

// Leaves *result untouched until the dialog has ended; result may be null.
int platDialogEnded(PlatDialog *d, int *result)
{
  if (d->ended && result) *result = d->result;
  return d->ended;
}

static PlatCheckBox *checkBox(PlatDialog *d, int id)
{
  if (id == PLAT_DLG_FULLSCREEN) return &d->fullscreen;
  if (id == PLAT_DLG_FULLQUALITY) return &d->fullQuality;
  return nullptr;
}

// Hides the control without freeing anything: a removed list keeps its items until platDialogFree.
void platDialogRemoveItem(PlatDialog *d, int id)
{
  if (id == PLAT_DLG_MODES) d->modes.present = 0;
  if (id == PLAT_DLG_ASPECTS) d->aspects.present = 0;
  if (PlatCheckBox *box = checkBox(d, id)) box->present = 0;
}

// What the pointer refers to depends on the id: a PlatList for the two lists, but the checked int
// for a check box, which must not be passed to the platList functions.
void *platDialogItem(PlatDialog *d, int id)
{
  switch (id) {
  case PLAT_DLG_MODES: return d->modes.present ? &d->modes : nullptr;
  case PLAT_DLG_ASPECTS: return d->aspects.present ? &d->aspects : nullptr;
  default: break;
  }
  PlatCheckBox *box = checkBox(d, id);
  return box && box->present ? &box->checked : nullptr;
}

void platDialogCheck(PlatDialog *d, int id, int checked)
{
  PlatCheckBox *box = checkBox(d, id);
  if (box && box->present) box->checked = checked != 0;
}

int platDialogIsChecked(PlatDialog *d, int id)
{
  PlatCheckBox *box = checkBox(d, id);
  return box && box->present && box->checked;
}

// Rejects a null list too, so callers can pass their pointer on without testing it first.
static int validIndex(const PlatList *l, int index) { return l && index >= 0 && index < l->count; }

int platListAddString(void *list, const char *text)
{
  PlatList *l = (PlatList *)list;
  if (!l || !text) return PLAT_LB_ERR;
  if (l->count == l->capacity) {
    // Capacity goes 16, 32, 64 and so on. The list takes the new array only once realloc has
    // succeeded, so a failure leaves the old items usable.
    int capacity = l->capacity ? l->capacity * 2 : 16;
    PlatListItem *items = (PlatListItem *)realloc(l->items, sizeof(PlatListItem) * (size_t)capacity);
    if (!items) return PLAT_LB_ERR;
    l->items = items;
    l->capacity = capacity;
  }
  // The list keeps its own copy, so the caller may reuse its buffer. count rises only after the
  // copy exists, which keeps every counted item's text non-null.
  char *copy = strdup(text);
  if (!copy) return PLAT_LB_ERR;
  l->items[l->count] = PlatListItem{copy, 0};
  return l->count++;
}

int platListSetItemData(void *list, int index, intptr_t data)
{
  PlatList *l = (PlatList *)list;
  if (!validIndex(l, index)) return PLAT_LB_ERR;
  l->items[index].data = data;
  return 0;
}

// Data stored as -1 reads the same as PLAT_LB_ERR, so a caller that needs to tell them apart must
// check the index itself.
intptr_t platListGetItemData(void *list, int index)
{
  PlatList *l = (PlatList *)list;
  return validIndex(l, index) ? l->items[index].data : (intptr_t)PLAT_LB_ERR;
}

int platListSetCurSel(void *list, int index)
{
  PlatList *l = (PlatList *)list;
  if (!l) return PLAT_LB_ERR;
  // As with a list box, -1 or a bad index clears the selection and fails.
  if (!validIndex(l, index)) {
    l->selected = -1;
    return PLAT_LB_ERR;
  }
  l->selected = index;
  return index;
}

int platListGetCurSel(void *list)
{
  PlatList *l = (PlatList *)list;
  return l && validIndex(l, l->selected) ? l->selected : PLAT_LB_ERR;
}

int platListCount(void *list) { return list ? ((PlatList *)list)->count : 0; }

// The text still belongs to the list and must not be freed by the caller. It stays valid while
// items are added, since growing moves the item array but not the strings.
const char *platListText(void *list, int index)
{
  PlatList *l = (PlatList *)list;
  return validIndex(l, index) ? l->items[index].text : nullptr;
}
