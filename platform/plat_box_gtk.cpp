// Message boxes on Linux. SDL's own box does not take the keyboard focus,
// so on a desktop without a window manager (or one that does not give new
// windows the focus) neither Return nor Escape could close it; a GTK
// dialog asks for the focus itself once it is on screen.
#include <gtk/gtk.h>
#include "plat_gtk.h"

static gboolean takeFocus(GtkWidget *widget, GdkEvent *, gpointer)
{
  // With a window manager this asks it; without one GDK sets the focus.
  gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
  return FALSE;
}

int platGtkMessageBox(const char *text, int isError)
{
  if (!platGtkStart()) return 0;
  GtkWidget *box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, isError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), "DRUX");
  // Told apart from the setup dialog by tools that look at the desktop.
  gtk_window_set_role(GTK_WINDOW(box), "message");
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  g_signal_connect(box, "map-event", G_CALLBACK(takeFocus), nullptr);
  // Return activates OK (the default, focused); Escape closes the dialog.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  platGtkDrain();
  return 1;
}
