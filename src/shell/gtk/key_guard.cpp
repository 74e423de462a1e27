#include "shell/gtk/key_guard.h"

#include <utility>

#include "shell/shell_keys.h"

namespace velmora::shell::gtk {
namespace {

struct Held {
  KeyGuard* guard;
  GdkEvent* event;  // a copy, handed on when the page did not take it
};

ShellKey key_of(const GdkEventKey* event) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  return shell_key({event->keyval, (mods & GDK_CONTROL_MASK) != 0, (mods & GDK_SHIFT_MASK) != 0,
                    (mods & (GDK_MOD1_MASK | GDK_META_MASK)) != 0, (mods & (GDK_SUPER_MASK | GDK_HYPER_MASK)) != 0});
}

}  // namespace

KeyGuard::KeyGuard(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&KeyGuard::on_key_press), this);
}

KeyGuard::~KeyGuard() {
  if (home_timer_) g_source_remove(home_timer_);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void KeyGuard::ask_home() {
  // A press while one is unanswered keeps the first press's deadline.
  if (!home_timer_) home_timer_ = g_timeout_add(kHomePatienceMs, &KeyGuard::on_home_unanswered, this);
  const std::string_view script = shell_key_script(ShellKey::home);
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &KeyGuard::on_home_answered, this);
}

void KeyGuard::on_home_answered(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<KeyGuard*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  // Any answer, an error of a page between loads included, shows the process at work.
  if (self->home_timer_) g_source_remove(std::exchange(self->home_timer_, 0));
}

gboolean KeyGuard::on_home_unanswered(gpointer data) {
  auto* self = static_cast<KeyGuard*>(data);
  self->home_timer_ = 0;
  webkit_web_view_terminate_web_process(self->view_);
  return G_SOURCE_REMOVE;
}

gboolean KeyGuard::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<KeyGuard*>(data);
  const ShellKey key = key_of(event);
  if (key == ShellKey::none) return FALSE;
  // An Escape the page did not take, on its way to the web view (an engine that leaves it
  // unhandled may hand it back to the window).
  if (key == ShellKey::escape && event->time == self->passed_on_ && event->time != 0) return FALSE;
  if (key == ShellKey::home) {
    self->ask_home();
    return TRUE;
  }
  const std::string_view script = shell_key_script(key);
  webkit_web_view_evaluate_javascript(self->view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &KeyGuard::on_escape_answered,
                                      new Held{self, gdk_event_copy(reinterpret_cast<GdkEvent*>(event))});
  return TRUE;
}

void KeyGuard::on_escape_answered(GObject* view, GAsyncResult* result, gpointer data) {
  auto* held = static_cast<Held*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (!taken) {
    held->guard->passed_on_ = held->event->key.time;
    gtk_widget_event(GTK_WIDGET(held->guard->view_), held->event);
  }
  gdk_event_free(held->event);
  delete held;
}

}  // namespace velmora::shell::gtk
