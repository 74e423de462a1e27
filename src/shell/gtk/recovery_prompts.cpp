#include "shell/gtk/recovery_prompts.h"

#include <utility>

#include "shell/page_recovery.h"

namespace velmora::shell::gtk {
namespace {

enum Response { kWait = 1, kReload = 2 };

// A modal message dialog titled `title`, which is also its name to assistive technology (GTK
// names a message dialog by its type: "Warning", "Information").
GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, const char* title, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type,
                                             GTK_BUTTONS_NONE, "%s", title);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  atk_object_set_name(gtk_widget_get_accessible(dialog), title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  return dialog;
}

class NativeRecoveryPrompts final : public RecoveryPrompts {
 public:
  ~NativeRecoveryPrompts() override {
    withdraw();
    close(notice_);
  }

  void ask_unresponsive(GtkWindow* parent, std::function<void(Choice)> done) override {
    withdraw();
    question_ = message_dialog(parent, GTK_MESSAGE_WARNING, kUnresponsiveTitle, kUnresponsiveText);
    gtk_dialog_add_buttons(GTK_DIALOG(question_), kWaitLabel, kWait, kReloadLabel, kReload, nullptr);
    // Enter waits: reloading loses what the page has not saved.
    gtk_dialog_set_default_response(GTK_DIALOG(question_), kWait);
    done_ = std::move(done);
    g_signal_connect(question_, "response", G_CALLBACK(&NativeRecoveryPrompts::on_question), this);
    gtk_widget_show(question_);
  }

  void withdraw() override {
    done_ = nullptr;
    close(question_);
  }

  void tell_reloaded(GtkWindow* parent, const std::string& text) override {
    close(notice_);
    notice_ = message_dialog(parent, GTK_MESSAGE_INFO, kReloadedTitle, text);
    gtk_dialog_add_button(GTK_DIALOG(notice_), kReloadedOkLabel, GTK_RESPONSE_OK);
    g_signal_connect(notice_, "response", G_CALLBACK(&NativeRecoveryPrompts::on_notice), this);
    gtk_widget_show(notice_);
  }

 private:
  static void close(GtkWidget*& dialog) {
    if (dialog) gtk_widget_destroy(std::exchange(dialog, nullptr));
  }

  static void on_question(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<NativeRecoveryPrompts*>(data);
    auto done = std::exchange(self->done_, nullptr);
    close(self->question_);
    if (done) done(response == kReload ? Choice::reload : Choice::wait);
  }

  static void on_notice(GtkDialog*, int, gpointer data) { close(static_cast<NativeRecoveryPrompts*>(data)->notice_); }

  GtkWidget* question_ = nullptr;
  GtkWidget* notice_ = nullptr;
  std::function<void(Choice)> done_;
};

}  // namespace

std::unique_ptr<RecoveryPrompts> native_recovery_prompts() { return std::make_unique<NativeRecoveryPrompts>(); }

}  // namespace velmora::shell::gtk
