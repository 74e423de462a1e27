// The window and web-view queries the page may make, answered from GTK state in logical pixels.
// Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/services.h"

namespace velmora::shell::gtk {

// `operation` is one of the implemented window queries (is_window_query).
Answer window_query(GtkWindow* window, std::string_view operation);
// `operation` is one of the implemented web-view queries (is_webview_query).
Answer webview_query(WebKitWebView* view, std::string_view operation);

}  // namespace velmora::shell::gtk
