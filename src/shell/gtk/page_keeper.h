// Keeps what the page must not lose when its web process ends (kept_texts.h): a few times a
// second it asks the page's main world for the slots that changed, and after every new load of
// the page it hands the kept texts back before it asks again, so that a fresh page never
// overwrites them with its own empty state. Main thread only; lives as long as the view.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

#include "shell/kept_texts.h"

namespace velmora::shell::gtk {

class PageKeeper {
 public:
  static constexpr guint kTickMs = 250;

  explicit PageKeeper(WebKitWebView* view);
  PageKeeper(const PageKeeper&) = delete;
  PageKeeper& operator=(const PageKeeper&) = delete;
  ~PageKeeper();

  const KeptTexts& kept() const { return kept_; }

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_tick(gpointer self);
  static void on_taken(GObject* view, GAsyncResult* result, gpointer call);
  static void on_restored(GObject* view, GAsyncResult* result, gpointer call);

  void take(JSCValue* answer);

  WebKitWebView* view_;
  KeptTexts kept_;
  std::uint64_t load_ = 0;    // counts committed loads: answers of an older page are dropped
  bool restored_ = false;     // the current page has the kept texts (or there were none)
  bool outstanding_ = false;  // a call into the page has not answered yet
  guint tick_ = 0;
};

}  // namespace velmora::shell::gtk
