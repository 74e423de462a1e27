// The shell's own keys (shell_keys.h) on the window, before the web view's own handling. Escape
// is held back until the page says whether it took it: a key the page took never reaches the
// web view (the engine must not deliver it into a frame the page has just removed); one it did
// not take goes to the web view as it came. Main thread only; lives as long as the window.
#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

class KeyGuard {
 public:
  KeyGuard(GtkWindow* window, WebKitWebView* view);
  KeyGuard(const KeyGuard&) = delete;
  KeyGuard& operator=(const KeyGuard&) = delete;
  ~KeyGuard();

 private:
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_escape_answered(GObject* view, GAsyncResult* result, gpointer held);

  GtkWindow* window_;
  WebKitWebView* view_;
  guint32 passed_on_ = 0;  // the time of the last Escape handed on, which must not be held again
};

}  // namespace velmora::shell::gtk
