#include "shell/gtk/page_guard.h"

#include <unistd.h>

#include "shell/page_recovery.h"

namespace velmora::shell::gtk {
namespace {

// What the engine's web processes are called (as the kernel keeps it).
constexpr char kWebProcessName[] = "WebKitWebProcess";

// The heartbeat runs in a script world of its own: the page's scripts never see it.
constexpr char kHeartbeatWorld[] = "velmora-heartbeat";

Watchdog::Time now() { return Watchdog::Clock::now(); }

struct Probe {
  PageGuard* guard;
  std::uint64_t process;
};

}  // namespace

WebKitMemoryPressureSettings* web_memory_settings(unsigned limit_mib) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limit_mib);
  // Ended at the limit itself (the engine's default never ends it); the milder policies keep
  // their default fractions below it.
  webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
  return settings;
}

std::uint64_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) : 0;
}

PageGuard::PageGuard(WebKitWebView* view, GtkWindow* window, RecoveryPrompts& prompts, unsigned memory_limit_mib)
    : view_(view),
      window_(window),
      prompts_(prompts),
      memory_limit_mib_(memory_limit_mib),
      memory_(kWebProcessName, std::uint64_t{memory_limit_mib} * 1024 * 1024) {
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(&PageGuard::on_responsive), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&PageGuard::on_terminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&PageGuard::on_load_changed), this);
}

PageGuard::~PageGuard() {
  if (tick_) g_source_remove(tick_);
  g_signal_handlers_disconnect_by_data(view_, this);
  ++process_;  // outstanding probes find the guard gone
}

void PageGuard::act(Watchdog::Action action) {
  switch (action) {
    case Watchdog::Action::none:
      return;
    case Watchdog::Action::withdraw:
      prompts_.withdraw();
      return;
    case Watchdog::Action::ask:
      prompts_.ask_unresponsive(window_, [this, process = process_](RecoveryPrompts::Choice choice) {
        if (process != process_) return;
        if (choice == RecoveryPrompts::Choice::wait)
          watchdog_.waited(now());
        else
          webkit_web_view_terminate_web_process(view_);  // on_terminated loads the page again
      });
      return;
  }
}

void PageGuard::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PageGuard*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && !self->tick_) self->tick_ = g_timeout_add(kTickMs, &PageGuard::on_tick, self);
}

gboolean PageGuard::on_tick(gpointer data) {
  auto* self = static_cast<PageGuard*>(data);
  if (!self->watchdog_.probe_outstanding()) {
    self->watchdog_.probe_sent(now());
    webkit_web_view_evaluate_javascript(self->view_, "0", 1, kHeartbeatWorld, nullptr, nullptr,
                                        &PageGuard::on_probe_answered, new Probe{self, self->process_});
  }
  self->act(self->watchdog_.poll(now()));
  return G_SOURCE_CONTINUE;
}

void PageGuard::on_probe_answered(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // Whatever the outcome (a value, or an error of a page between loads), the process answered.
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  if (error) g_error_free(error);
  PageGuard* self = probe->guard;
  const bool current = probe->process == self->process_;
  delete probe;
  if (!current) return;
  self->watchdog_.probe_answered(now());
  self->act(self->watchdog_.poll(now()));
}

void PageGuard::on_responsive(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<PageGuard*>(data);
  self->watchdog_.engine_reported(webkit_web_view_get_is_web_process_responsive(self->view_), now());
  self->act(self->watchdog_.poll(now()));
}

void PageGuard::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<PageGuard*>(data);
  ++self->process_;
  self->watchdog_.restart();
  self->prompts_.withdraw();
  // The shell's own memory watch ends the process with a signal, which the engine reports as a
  // crash.
  const bool over_limit = self->memory_.take_ended() || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  if (reason == WEBKIT_WEB_PROCESS_CRASHED || over_limit) {
    const ProcessEnd end = over_limit ? ProcessEnd::memory_limit : ProcessEnd::crashed;
    self->prompts_.tell_reloaded(self->window_, reloaded_text(end, self->memory_limit_mib_));
  }
  const char* uri = webkit_web_view_get_uri(self->view_);
  webkit_web_view_load_uri(self->view_, recovered_page_url(uri ? uri : "").c_str());
}

}  // namespace velmora::shell::gtk
