// The desktop shell on WebKitGTK: the window "main" with its web view, the velmora:// scheme
// serving the embedded files under the page's policy, the keyed bridge, the shell's services
// and the ordered channel back to the page.
//
// One per process, built and used on the main thread; emit() and the replies handed to
// commands may be used from any thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/channel.h"
#include "shell/bridge.h"
#include "shell/context.h"
#include "shell/envelope.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/recovery_prompts.h"
#include "shell/kept_texts.h"

namespace velmora::shell::gtk {

class Shell;

// What the application plugs in.
struct ShellParts {
  CommandHandler commands;      // answers through the call's responder, from any thread
  std::function<void()> setup;  // runs once, right after the window exists; may end the process
};

// Test-only switches. The program itself always uses the defaults.
struct ShellHooks {
  bool drop_policy_header = false;
  bool console_to_stdout = false;
  bool automation = false;
  std::unique_ptr<FileChooser> chooser;      // null: the native dialogs
  std::unique_ptr<RecoveryPrompts> prompts;  // null: the native dialogs
  unsigned web_memory_limit_mib = 0;         // 0: the program's own limit
  // Run in the top frame of our pages at document start, after the shell's own scripts.
  std::vector<std::string> user_scripts;
  std::function<void(Shell&)> on_window;       // after the window exists, before set-up
  std::function<void(Shell&)> on_page_loaded;  // each finished main-frame load
  std::function<void(Shell&)> on_closed;       // the window is gone and the loop has ended
};

class Shell {
 public:
  // Initialises GTK and WebKit, creates the window on the first idle, runs set-up and the loop.
  // Returns when the window is gone. Without a display (or any other GTK failure) it stops
  // with `running the application failed: "{cause}"`, exit status 101.
  static void run(AppContext context, InvocationKey key, ShellParts parts, ShellHooks hooks = {});

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitWebContext* web_context() const { return web_context_; }
  const AppContext& context() const { return context_; }

  // The page calls the shell holds a reply reference for: keyed calls not answered yet. Calls
  // without the key are dropped at once and never counted. Main thread only; for tests.
  std::size_t held_calls() const;
  // What the page keeps with the shell (kept_texts.h); null before the window exists. Main thread
  // only; for tests.
  const KeptTexts* kept() const;

  // The one ordered channel of answers and events, drained on the main thread by one idle
  // source; and the event sink of the window "main", which queues into it. Any thread.
  const std::shared_ptr<Fifo>& fifo() const { return fifo_; }
  const std::shared_ptr<EventSink>& events() const { return events_; }

  struct Impl;

 private:
  Shell(AppContext context, InvocationKey key, ShellParts parts, ShellHooks hooks);

  AppContext context_;
  InvocationKey key_;
  ShellParts parts_;
  ShellHooks hooks_;
  std::shared_ptr<Fifo> fifo_;
  std::shared_ptr<EventSink> events_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<Impl> impl_;

  friend struct Impl;
};

}  // namespace velmora::shell::gtk
