/*
 * Routes the window manager's close of one window past GTK's grab check: a delete event for that
 * window goes straight to its "delete-event" handlers, and the window is destroyed unless one of
 * them returns true. Every other event goes to gtk_main_do_event.
 */
#include "shell/gtk/window_close.h"

namespace velmora::shell::gtk {
namespace {

void on_event(GdkEvent* event, gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  if (event->type == GDK_DELETE && event->any.window && event->any.window == gtk_widget_get_window(window)) {
    // The extra reference keeps the widget valid until the destroy call has returned.
    g_object_ref(window);
    if (!gtk_widget_event(window, event)) gtk_widget_destroy(window);
    g_object_unref(window);
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

void let_close_reach(GtkWindow* window) {
  gdk_event_handler_set(&on_event, window, nullptr);
  // Events that still come after the window is gone go to GTK alone.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(&gtk_main_do_event), nullptr, nullptr);
                   }),
                   nullptr);
}

}  // namespace velmora::shell::gtk
