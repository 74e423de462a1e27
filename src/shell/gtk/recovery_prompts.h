// The shell's own dialogs about the page's web process: the question about a page that stopped
// answering, and the notice after the page was loaded again. Behind an interface so that tests
// can script the answers, as the file chooser. Main thread only; never runs a nested loop.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace velmora::shell::gtk {

class RecoveryPrompts {
 public:
  enum class Choice { wait, reload };

  virtual ~RecoveryPrompts() = default;
  // Asks "页面没有响应" with the buttons "等待" and "重新加载". `done` gets the choice once,
  // unless withdraw() comes first; closing the dialog any other way counts as waiting.
  virtual void ask_unresponsive(GtkWindow* parent, std::function<void(Choice)> done) = 0;
  // The page answers again: the open question, if any, goes away and its `done` is never called.
  virtual void withdraw() = 0;
  // Tells, without waiting for an answer, that the page was loaded again (a newer notice replaces
  // an older one still shown).
  virtual void tell_reloaded(GtkWindow* parent, const std::string& text) = 0;
};

// GtkMessageDialogs, modal to `parent`, made once and hidden when closed.
std::unique_ptr<RecoveryPrompts> native_recovery_prompts();

}  // namespace velmora::shell::gtk
