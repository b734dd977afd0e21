// GTK start-up shared by the Linux backend's dialog and message boxes.
#include <gtk/gtk.h>
#include "plat_gtk.h"

int platGtkStart(void)
{
  static int ready = -1;
  if (ready < 0) {
    gtk_disable_setlocale();
    ready = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  return ready;
}

void platGtkDrain(void)
{
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}
