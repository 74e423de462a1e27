/*
 * Guards the window's close. A delete-event is swallowed and passed to CloseFlow, and act()
 * carries out each action the flow returns: it asks the page through a script, awaits the page's
 * async decision, hides the window and stops running streams, and finally destroys the window. A
 * 50 ms timer polls the flow while it asks the page or closes. Each asynchronous call carries a
 * heap Call with the guard and the request number. Answers to an older request are dropped, and so
 * are answers that arrive after the window was destroyed.
 */
#include "shell/gtk/close_guard.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/page_calls.h"

namespace velmora::shell::gtk {
namespace {

CloseFlow::Time now() { return CloseFlow::Clock::now(); }

// One asynchronous call into the page, tied to the close request that sent it.
struct Call {
  CloseGuard* guard;
  unsigned request;
};

// The value of a finished evaluation as text; nullopt on an error or a value that is not text.
std::optional<std::string> string_result(GObject* view, GAsyncResult* result, bool async_function) {
  // A string comes back as it is and a boolean as "true" or "false", so on_decision can compare
  // against "true". Any other value or an error gives nullopt, and the value and error are
  // released on every path.
  GError* error = nullptr;
  JSCValue* value = async_function
                        ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)
                        : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    text = s;
    g_free(s);
  } else if (value && jsc_value_is_boolean(value)) {
    text = jsc_value_to_boolean(value) ? "true" : "false";
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  return text;
}

}  // namespace

CloseGuard::CloseGuard(GtkWindow* window, WebKitWebView* view, Streams streams)
    : window_(window), view_(view), streams_(std::move(streams)) {
  g_signal_connect(window_, "delete-event", G_CALLBACK(&CloseGuard::on_delete), this);
}

CloseGuard::~CloseGuard() {
  ticking(false);
  if (alive_) g_signal_handlers_disconnect_by_data(window_, this);
}

gboolean CloseGuard::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<CloseGuard*>(data);
  self->act(self->flow_.requested(now()));
  return TRUE;  // the window goes only through act(destroy)
}

gboolean CloseGuard::on_tick(gpointer data) {
  auto* self = static_cast<CloseGuard*>(data);
  const bool streaming = self->streams_.running && self->streams_.running();
  self->act(self->flow_.poll(now(), streaming));
  const auto phase = self->flow_.phase();
  // The timer keeps running while the flow waits on the page or on streams. In any other phase the
  // source is removed and tick_ is cleared, so a later ticking(true) can add a new one.
  if (phase == CloseFlow::Phase::asking_page || phase == CloseFlow::Phase::closing) return G_SOURCE_CONTINUE;
  self->tick_ = 0;
  return G_SOURCE_REMOVE;
}

void CloseGuard::ticking(bool on) {
  // Starting is idempotent: while a source exists, ticking(true) adds no second one.
  if (on && !tick_) tick_ = g_timeout_add(kTickMs, &CloseGuard::on_tick, this);
  if (!on && tick_) g_source_remove(std::exchange(tick_, 0));
}

void CloseGuard::on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  const auto text = string_result(view, result, false);
  CloseGuard* self = call->guard;
  // An answer for an earlier request, or one that arrives after destroy, is ignored. The
  // unique_ptr still frees the Call.
  if (!self->alive_ || call->request != self->flow_.request()) return;
  // No text, or text that close_answer_of cannot read, reaches the flow as nullopt.
  self->act(self->flow_.page_answered(text ? close_answer_of(*text) : std::nullopt, now()));
}

void CloseGuard::on_decision(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  const auto text = string_result(view, result, true);
  CloseGuard* self = call->guard;
  if (!self->alive_) return;
  // A page that ended while it asked decided nothing: the window stays, and a new request finds
  // the page as it is then.
  self->act(self->flow_.decided(text == "true", now()));
}

void CloseGuard::act(CloseFlow::Action action) {
  switch (action) {
    case CloseFlow::Action::none:
      return;
    case CloseFlow::Action::ask_page:
      webkit_web_view_evaluate_javascript(view_, kCloseRequestScript.data(),
                                          static_cast<gssize>(kCloseRequestScript.size()), nullptr, nullptr, nullptr,
                                          &CloseGuard::on_answer, new Call{this, flow_.request()});
      ticking(true);
      return;
    case CloseFlow::Action::await_decision:
      webkit_web_view_call_async_javascript_function(
          view_, kCloseDecisionBody.data(), static_cast<gssize>(kCloseDecisionBody.size()), nullptr, nullptr, nullptr,
          nullptr, &CloseGuard::on_decision, new Call{this, flow_.request()});
      return;
    case CloseFlow::Action::begin_closing:
      gtk_widget_hide(GTK_WIDGET(window_));
      // stop is called only while a stream still runs.
      if (streams_.running && streams_.running() && streams_.stop) streams_.stop();
      ticking(true);
      // Polls at once instead of waiting kTickMs for the first tick.
      act(flow_.poll(now(), streams_.running && streams_.running()));
      return;
    case CloseFlow::Action::destroy:
      // alive_ goes false first so that answers still in flight are dropped. It also tells the
      // destructor that the handlers are already disconnected.
      alive_ = false;
      ticking(false);
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
      return;
  }
}

}  // namespace velmora::shell::gtk
