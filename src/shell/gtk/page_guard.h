// Keeps a page that stops answering, or whose web process ends, from taking the program with it.
// A heartbeat and the engine's responsiveness flag feed the watchdog (watchdog.h); when it asks,
// the prompts ask the user to wait or reload. Reloading ends the web process. The memory watch
// (memory_watch.h) ends a web process over the memory limit from outside, whatever its scripts
// do. Whenever the web process ends (so ended, crashed, or over its memory limit) the page is
// loaded again at the card list (recovered_page_url), with a notice unless the shell ended it on
// the user's word. Main thread only; lives as long as the view.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

#include "shell/gtk/recovery_prompts.h"
#include "shell/memory_watch.h"
#include "shell/watchdog.h"

namespace velmora::shell::gtk {

// Memory-pressure settings for the web processes of a context: the limit `limit_mib`, at which
// the process is ended, measured every second. The caller frees them.
WebKitMemoryPressureSettings* web_memory_settings(unsigned limit_mib);

// The machine's memory in bytes; 0 when unknown.
std::uint64_t physical_memory_bytes();

class PageGuard {
 public:
  // How often the heartbeat is sent (while none is outstanding) and the watchdog polled.
  static constexpr guint kTickMs = 500;

  PageGuard(WebKitWebView* view, GtkWindow* window, RecoveryPrompts& prompts, unsigned memory_limit_mib);
  PageGuard(const PageGuard&) = delete;
  PageGuard& operator=(const PageGuard&) = delete;
  ~PageGuard();

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_tick(gpointer self);
  static void on_responsive(GObject* view, GParamSpec*, gpointer self);
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_probe_answered(GObject* view, GAsyncResult* result, gpointer probe);

  void act(Watchdog::Action action);

  WebKitWebView* view_;
  GtkWindow* window_;
  RecoveryPrompts& prompts_;
  unsigned memory_limit_mib_;
  Watchdog watchdog_;
  MemoryWatch memory_;
  std::uint64_t process_ = 0;  // counts web processes: answers of an ended one are dropped
  guint tick_ = 0;             // from the first committed load on
};

}  // namespace velmora::shell::gtk
