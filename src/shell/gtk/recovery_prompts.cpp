#include "shell/gtk/recovery_prompts.h"

#include <utility>

#include "shell/page_recovery.h"

namespace velmora::shell::gtk {
namespace {

enum Response { kWait = 1, kReload = 2 };

// A message dialog that closing only hides: its widgets, and so their accessible objects, live as
// long as the prompts. Destroying a dialog the accessibility bridge has just reported leaves the
// bridge with objects already gone.
GtkWidget* message_dialog(GtkMessageType type, const char* title) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", title);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  // Read by its title, not by its kind ("Warning").
  atk_object_set_name(gtk_widget_get_accessible(dialog), title);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  return dialog;
}

void show_over(GtkWidget* dialog, GtkWindow* parent, const std::string& text) {
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  atk_object_set_description(gtk_widget_get_accessible(dialog), text.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_widget_show(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

class NativeRecoveryPrompts final : public RecoveryPrompts {
 public:
  ~NativeRecoveryPrompts() override {
    for (GtkWidget* dialog : {question_, notice_})
      if (dialog) gtk_widget_destroy(dialog);
  }

  void ask_unresponsive(GtkWindow* parent, std::function<void(Choice)> done) override {
    withdraw();
    if (!question_) {
      question_ = message_dialog(GTK_MESSAGE_WARNING, kUnresponsiveTitle);
      gtk_dialog_add_buttons(GTK_DIALOG(question_), kWaitLabel, kWait, kReloadLabel, kReload, nullptr);
      g_signal_connect(question_, "response", G_CALLBACK(&NativeRecoveryPrompts::on_question), this);
    }
    // Enter waits: reloading loses what the page has not saved.
    gtk_dialog_set_default_response(GTK_DIALOG(question_), kWait);
    done_ = std::move(done);
    show_over(question_, parent, kUnresponsiveText);
  }

  void withdraw() override {
    done_ = nullptr;
    if (question_) gtk_widget_hide(question_);
  }

  void tell_reloaded(GtkWindow* parent, const std::string& text) override {
    if (!notice_) {
      notice_ = message_dialog(GTK_MESSAGE_INFO, kReloadedTitle);
      gtk_dialog_add_button(GTK_DIALOG(notice_), kReloadedOkLabel, GTK_RESPONSE_OK);
      g_signal_connect(notice_, "response", G_CALLBACK(gtk_widget_hide), nullptr);
    }
    show_over(notice_, parent, text);
  }

 private:
  static void on_question(GtkDialog* dialog, int response, gpointer data) {
    auto* self = static_cast<NativeRecoveryPrompts*>(data);
    auto done = std::exchange(self->done_, nullptr);
    gtk_widget_hide(GTK_WIDGET(dialog));
    if (done) done(response == kReload ? Choice::reload : Choice::wait);
  }

  GtkWidget* question_ = nullptr;
  GtkWidget* notice_ = nullptr;
  std::function<void(Choice)> done_;
};

}  // namespace

std::unique_ptr<RecoveryPrompts> native_recovery_prompts() { return std::make_unique<NativeRecoveryPrompts>(); }

}  // namespace velmora::shell::gtk
