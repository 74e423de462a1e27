/*
 * Answers the page's window and web-view queries by name, reading GTK and GDK state of the one
 * window and view and returning JSON text. Before the window is realized there is no GdkWindow, so
 * its state flags read as unset and its frame and origin as zeros. An operation matched by no
 * branch leaves the value null.
 */
#include "shell/gtk/window_queries.h"

#include <string>

#include "shell/gtk/appearance.h"

namespace velmora::shell::gtk {
namespace {

nlohmann::json size_json(int w, int h) { return {{"width", w}, {"height", h}}; }
nlohmann::json position_json(int x, int y) { return {{"x", x}, {"y", y}}; }

}  // namespace

Answer window_query(GtkWindow* w, std::string_view op) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  // A value-initialised state has no flag set, so every state-based answer is false until the
  // window is realized.
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
  nlohmann::json v;
  if (op == "title") {
    v = gtk_window_get_title(w) ? gtk_window_get_title(w) : "";
  } else if (op == "inner_size") {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    v = size_json(width, height);
  } else if (op == "outer_size" || op == "outer_position") {
    GdkRectangle frame{};
    // Without a GdkWindow the rectangle stays zeroed, so both the size and the position answer 0
    // and 0.
    if (gdk) gdk_window_get_frame_extents(gdk, &frame);
    v = op == "outer_size" ? size_json(frame.width, frame.height) : position_json(frame.x, frame.y);
  } else if (op == "inner_position") {
    int x = 0, y = 0;
    if (gdk) gdk_window_get_origin(gdk, &x, &y);
    v = position_json(x, y);
  } else if (op == "scale_factor") {
    // GTK's integer scale factor is sent as a JSON number, such as 2.0.
    v = static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
  } else if (op == "theme") {
    v = system_prefers_dark() ? "dark" : "light";
  } else if (op == "is_always_on_top") {
    v = (state & GDK_WINDOW_STATE_ABOVE) != 0;
  } else if (op == "is_closable") {
    v = gtk_window_get_deletable(w) != FALSE;
  } else if (op == "is_decorated") {
    v = gtk_window_get_decorated(w) != FALSE;
  } else if (op == "is_enabled") {
    v = gtk_widget_is_sensitive(GTK_WIDGET(w)) != FALSE;
  } else if (op == "is_focused") {
    v = gtk_window_is_active(w) != FALSE;
  } else if (op == "is_fullscreen") {
    v = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  } else if (op == "is_maximizable" || op == "is_resizable") {
    // Both answers come from the same resizable flag, so a fixed-size window reports itself as
    // neither maximizable nor resizable.
    v = gtk_window_get_resizable(w) != FALSE;
  } else if (op == "is_maximized") {
    v = gtk_window_is_maximized(w) != FALSE;
  } else if (op == "is_minimizable") {
    v = true;
  } else if (op == "is_minimized") {
    v = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  } else if (op == "is_visible") {
    v = gtk_widget_is_visible(GTK_WIDGET(w)) != FALSE;
  } else if (op == "get_all_windows") {
    // Only the one window, labelled "main", is ever reported.
    v = nlohmann::json::array({"main"});
  } else if (op == "internal_toggle_maximize") {
    // A window that cannot be resized is left as it is, and the toggle answers null either way.
    if (gtk_window_get_resizable(w)) {
      if (gtk_window_is_maximized(w))
        gtk_window_unmaximize(w);
      else
        gtk_window_maximize(w);
    }
    v = nullptr;
  }
  return to_json_text(v);
}

Answer webview_query(WebKitWebView* view, std::string_view op) {
  if (op == "get_all_webviews") return to_json_text(nlohmann::json::array({"main"}));
  GtkAllocation a{};
  gtk_widget_get_allocation(GTK_WIDGET(view), &a);
  // Any other operation gets the view's allocation within its parent; for example, an allocation
  // at x 0, y 40 answers {"x":0,"y":40}.
  return to_json_text(op == "webview_size" ? size_json(a.width, a.height) : position_json(a.x, a.y));
}

}  // namespace velmora::shell::gtk
