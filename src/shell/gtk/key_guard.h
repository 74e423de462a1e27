// The shell's own keys (shell_keys.h) on the window, before the web view's own handling. Escape
// is held back until the page says whether it took it: a key the page took never reaches the
// web view (the engine must not deliver it into a frame the page has just removed); one it did
// not take goes to the web view as it came. Alt+Home does not depend on the page: when the page
// has not answered it within kHomePatienceMs, the shell ends the web process, and the page is
// loaded again at the card list (page_guard.h). Main thread only; lives as long as the window.
#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

class KeyGuard {
 public:
  KeyGuard(GtkWindow* window, WebKitWebView* view);
  KeyGuard(const KeyGuard&) = delete;
  KeyGuard& operator=(const KeyGuard&) = delete;
  ~KeyGuard();

  static constexpr guint kHomePatienceMs = 1000;

 private:
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_escape_answered(GObject* view, GAsyncResult* result, gpointer held);
  static void on_home_answered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_home_unanswered(gpointer self);

  void ask_home();

  GtkWindow* window_;
  WebKitWebView* view_;
  guint home_timer_ = 0;   // runs while an Alt+Home is unanswered
  guint32 passed_on_ = 0;  // the time of the last Escape handed on, which must not be held again
};

}  // namespace velmora::shell::gtk
