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

#include "shell/bridge.h"
#include "shell/context.h"
#include "shell/envelope.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/main_queue.h"

namespace velmora::shell::gtk {

class Shell;

// What the application plugs in.
struct ShellParts {
  CommandHandler commands;      // replies may come from any thread
  std::function<void()> setup;  // runs once, right after the window exists; may end the process
};

// Test-only switches. The program itself always uses the defaults.
struct ShellHooks {
  bool drop_policy_header = false;
  bool console_to_stdout = false;
  bool automation = false;
  std::unique_ptr<FileChooser> chooser;  // null: the native dialogs
  std::function<void(Shell&)> on_window;       // after the window exists, before set-up
  std::function<void(Shell&)> on_page_loaded;  // each finished main-frame load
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

  // Answers the page's call `call_id`. Any thread; ordered with the events.
  void answer(std::uint64_t call_id, Reply reply);
  // Delivers an event to the page's listeners. Any thread; ordered with the replies.
  void emit(std::string event, std::string payload_json);
  // Runs `work` on the main thread, in order with replies and events. Any thread.
  void post(std::function<void()> work) { queue_.post(std::move(work)); }

  struct Impl;

 private:
  Shell(AppContext context, InvocationKey key, ShellParts parts, ShellHooks hooks);

  AppContext context_;
  InvocationKey key_;
  ShellParts parts_;
  ShellHooks hooks_;
  MainQueue queue_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<Impl> impl_;

  friend struct Impl;
};

}  // namespace velmora::shell::gtk
