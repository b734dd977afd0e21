// GTK 3 backend of the setup dialog: a small modal window with the mode
// list and the aspect list side by side above a row with "Fullscreen",
// "Full quality", "Exit" and the default button "Run". The window shows
// the dialog model of plat_dialog.cpp and writes the user's choices back
// into it; commands go to the engine's procedure, which ends the dialog
// through the model.
#include <gtk/gtk.h>
#include "plat_dialog.h"
#include "plat_gtk.h"      // platGtkStart, platGtkDrain, platGtkDialogRun

struct GtkDialogView {
  PlatDialog *model;
  PlatDialogProc proc;
  GtkWidget *window, *modes, *aspects, *fullscreen, *fullQuality, *exitButton, *runButton;
  int syncing;      // set while the model is copied into the widgets
  int tearingDown;  // set once the window is being destroyed on purpose
};

static int selectedRow(GtkWidget *treeView)
{
  GtkTreeModel *store;
  GtkTreeIter iter;
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(treeView));
  if (!gtk_tree_selection_get_selected(sel, &store, &iter)) return -1;
  GtkTreePath *path = gtk_tree_model_get_path(store, &iter);
  int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

static void showSelection(GtkWidget *treeView, void *list)
{
  int row = platListGetCurSel(list);
  if (row == PLAT_LB_ERR) {
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(treeView)));
    return;
  }
  GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
  // The cursor follows the selection so the arrow keys start from it.
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(treeView), path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(treeView), path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

// Model -> widgets, after the procedure may have changed something.
static void showModel(GtkDialogView *v)
{
  v->syncing = 1;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->fullscreen),
                               platDialogIsChecked(v->model, PLAT_DLG_FULLSCREEN));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->fullQuality),
                               platDialogIsChecked(v->model, PLAT_DLG_FULLQUALITY));
  if (void *list = platDialogItem(v->model, PLAT_DLG_MODES)) showSelection(v->modes, list);
  if (void *list = platDialogItem(v->model, PLAT_DLG_ASPECTS)) showSelection(v->aspects, list);
  v->syncing = 0;
}

static void command(GtkDialogView *v, int id)
{
  if (platDialogEnded(v->model, nullptr)) return;
  v->proc(v->model, PLAT_DIALOG_COMMAND, id);
  if (!platDialogEnded(v->model, nullptr)) showModel(v);
}

static void onSelectionChanged(GtkTreeSelection *sel, gpointer data)
{
  GtkDialogView *v = (GtkDialogView *)data;
  if (v->syncing) return;
  GtkWidget *treeView = GTK_WIDGET(gtk_tree_selection_get_tree_view(sel));
  int id = treeView == v->modes ? PLAT_DLG_MODES : PLAT_DLG_ASPECTS;
  if (void *list = platDialogItem(v->model, id)) platListSetCurSel(list, selectedRow(treeView));
}

static void onToggled(GtkToggleButton *button, gpointer data)
{
  GtkDialogView *v = (GtkDialogView *)data;
  if (v->syncing) return;
  int id = GTK_WIDGET(button) == v->fullQuality ? PLAT_DLG_FULLQUALITY : PLAT_DLG_FULLSCREEN;
  platDialogCheck(v->model, id, gtk_toggle_button_get_active(button));
}

static void onRun(GtkButton *, gpointer data) { command((GtkDialogView *)data, PLAT_DLG_RUN); }
static void onExit(GtkButton *, gpointer data) { command((GtkDialogView *)data, PLAT_DLG_EXIT); }

// Enter runs the dialog from anywhere but the "Exit" button, which takes it
// as its own click; Escape gives the cancel command, which the procedure
// ignores.
static gboolean onKeyPress(GtkWidget *window, GdkEventKey *event, gpointer data)
{
  GtkDialogView *v = (GtkDialogView *)data;
  switch (event->keyval) {
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter:
  case GDK_KEY_ISO_Enter:
    if (gtk_window_get_focus(GTK_WINDOW(window)) == v->exitButton) return FALSE;
    command(v, PLAT_DLG_RUN);
    return TRUE;
  case GDK_KEY_Escape:
    command(v, PLAT_DLG_CANCEL);
    return TRUE;
  default: return FALSE;
  }
}

// A close request from the window manager (Alt+F4) is the cancel command.
static gboolean onDelete(GtkWidget *, GdkEvent *, gpointer data)
{
  command((GtkDialogView *)data, PLAT_DLG_CANCEL);
  return TRUE;
}

static void onDestroy(GtkWidget *, gpointer data)
{
  GtkDialogView *v = (GtkDialogView *)data;
  v->window = nullptr;
  if (!v->tearingDown && !platDialogEnded(v->model, nullptr)) v->proc(v->model, PLAT_DIALOG_DESTROY, 0);
  // The procedure must end the dialog now: there is nothing left to show.
  if (!platDialogEnded(v->model, nullptr)) platDialogEnd(v->model, 0);
}

// A list (empty when the model has none) without headers or search, one
// row selected at all times as in a single-selection list box, framed by a
// sunken edge.
static GtkWidget *listView(GtkDialogView *v, void *list, int scrolls, GtkWidget **treeView)
{
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  for (int i = 0, n = platListCount(list); i < n; i++) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, platListText(list, i), -1);
  }
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, nullptr, gtk_cell_renderer_text_new(), "text", 0,
                                              nullptr);
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  gtk_tree_selection_set_mode(sel, GTK_SELECTION_BROWSE);
  g_signal_connect(sel, "changed", G_CALLBACK(onSelectionChanged), v);

  GtkWidget *frame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame), GTK_SHADOW_IN);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_NEVER,
                                 scrolls ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(frame), TRUE);
  gtk_container_add(GTK_CONTAINER(frame), view);
  *treeView = view;
  return frame;
}

static void build(GtkDialogView *v)
{
  GtkWidget *w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  v->window = w;
  gtk_window_set_title(GTK_WINDOW(w), "DRUX");
  gtk_window_set_modal(GTK_WINDOW(w), TRUE);
  gtk_window_set_deletable(GTK_WINDOW(w), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(w), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(w), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(GTK_WINDOW(w), GTK_WIN_POS_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(w), 6);

  GtkWidget *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget *lists = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_add(GTK_CONTAINER(w), column);
  gtk_box_pack_start(GTK_BOX(column), lists, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);

  // Both lists keep their widgets even when the model lacks them, so the
  // layout stays the same; the procedure reports a missing list itself.
  GtkWidget *modeFrame = listView(v, platDialogItem(v->model, PLAT_DLG_MODES), 1, &v->modes);
  GtkWidget *aspectFrame = listView(v, platDialogItem(v->model, PLAT_DLG_ASPECTS), 0, &v->aspects);
  // About four rows of the mode list are visible.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(modeFrame), 100);
  gtk_widget_set_size_request(v->aspects, 56, -1);
  gtk_box_pack_start(GTK_BOX(lists), modeFrame, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(lists), aspectFrame, FALSE, FALSE, 0);

  v->fullscreen = gtk_check_button_new_with_label("Fullscreen");
  v->fullQuality = gtk_check_button_new_with_label("Full quality");
  v->exitButton = gtk_button_new_with_label("Exit");
  v->runButton = gtk_button_new_with_label("Run");
  g_signal_connect(v->fullscreen, "toggled", G_CALLBACK(onToggled), v);
  g_signal_connect(v->fullQuality, "toggled", G_CALLBACK(onToggled), v);
  g_signal_connect(v->exitButton, "clicked", G_CALLBACK(onExit), v);
  g_signal_connect(v->runButton, "clicked", G_CALLBACK(onRun), v);
  // "Run" is the default button and, as in the template, no tab stop.
  gtk_widget_set_can_focus(v->runButton, FALSE);
  gtk_widget_set_can_default(v->runButton, TRUE);
  gtk_window_set_default(GTK_WINDOW(w), v->runButton);
  gtk_widget_set_size_request(v->exitButton, 64, -1);
  gtk_widget_set_size_request(v->runButton, 64, -1);
  // Left to right, which is also the Tab order: the check boxes, "Exit".
  gtk_box_pack_start(GTK_BOX(buttons), v->fullscreen, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), v->fullQuality, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), v->runButton, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), v->exitButton, FALSE, FALSE, 0);

  g_signal_connect(w, "key-press-event", G_CALLBACK(onKeyPress), v);
  g_signal_connect(w, "delete-event", G_CALLBACK(onDelete), v);
  g_signal_connect(w, "destroy", G_CALLBACK(onDestroy), v);
}

int platGtkDialogRun(PlatDialogProc proc)
{
  if (!platGtkStart()) return PLAT_DIALOG_FAILED;

  GtkDialogView v = {};
  v.model = platDialogCreate();
  v.proc = proc;
  if (!v.model) return PLAT_DIALOG_FAILED;
  // The procedure fills the model before anything is on screen.
  proc(v.model, PLAT_DIALOG_INIT, 0);
  int result = 0;
  if (!platDialogEnded(v.model, &result)) {
    build(&v);
    showModel(&v);
    gtk_widget_grab_focus(v.modes);
    gtk_widget_show_all(v.window);
    while (!platDialogEnded(v.model, nullptr)) gtk_main_iteration();
    platDialogEnded(v.model, &result);
  }
  if (v.window) {
    v.tearingDown = 1;
    gtk_widget_destroy(v.window);
  }
  // Nothing of the dialog may stay on screen or in the queues once the
  // demo's window opens.
  platGtkDrain();
  platDialogFree(v.model);
  return result;
}
