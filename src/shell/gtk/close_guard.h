// Stands between the window manager's close request and the window's end (close_flow.h): the
// page's main world is asked whether anything would be lost, a frozen page gets kPagePatience,
// and a reply that still streams is stopped and given kStreamGrace to be stored before the
// window goes. Main thread only; lives as long as the window.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/close_flow.h"

namespace velmora::shell::gtk {

class CloseGuard {
 public:
  // The replies' commands of the page: whether one still runs, and how to stop it.
  struct Streams {
    std::function<bool()> running;
    std::function<void()> stop;
  };

  CloseGuard(GtkWindow* window, WebKitWebView* view, Streams streams);
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard();

 private:
  static constexpr guint kTickMs = 50;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_tick(gpointer self);
  static void on_answer(GObject* view, GAsyncResult* result, gpointer call);
  static void on_decision(GObject* view, GAsyncResult* result, gpointer call);

  void act(CloseFlow::Action action);
  void ticking(bool on);

  GtkWindow* window_;
  WebKitWebView* view_;
  Streams streams_;
  CloseFlow flow_;
  guint tick_ = 0;
  bool alive_ = true;  // false once destroyed: late answers find nothing to act on
};

}  // namespace velmora::shell::gtk
