/*
 * Runs the GTK shell. run() builds the web context, the user content manager and the message
 * handler, then creates the window, the web view and their guards on the loop's first idle. A page
 * call arrives at on_message, is checked against the invocation key, gets an id and a
 * PendingReply, and is routed with a Responder that posts to the FIFO. Each FIFO wake-up schedules
 * drain on the main thread, which batches events into one script and settles each pending reply in
 * queued order. Commands reach dialogs, window queries and the launcher through Impl's Desktop
 * overrides.
 */
#include "shell/gtk/shell_app.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/fatal.h"
#include "shell/call_check.h"
#include "shell/grants.h"
#include "shell/gtk/appearance.h"
#include "shell/gtk/close_guard.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/file_input.h"
#include "shell/gtk/glib_text.h"
#include "shell/gtk/key_guard.h"
#include "shell/gtk/launcher.h"
#include "shell/gtk/no_network.h"
#include "shell/gtk/page_guard.h"
#include "shell/gtk/page_keeper.h"
#include "shell/gtk/scheme.h"
#include "shell/gtk/window_close.h"
#include "shell/gtk/window_queries.h"
#include "shell/keyless.h"
#include "shell/navigation.h"
#include "shell/page_recovery.h"
#include "shell/storage.h"

namespace velmora::shell::gtk {
namespace {

// The message handler's name; the signal detail in run() spells the same name.
constexpr const char kHandlerName[] = "velmora";

// One page call's reply object. Main thread only.
class PendingReply {
 public:
  // Holds its own references to the reply and the JS context, so the answer can be given long
  // after on_message returns.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
  }

  // A success reaches the page as a string value; a failure rejects the page's call with the error
  // text.
  void answer(const Answer& r) {
    if (r) {
      JSCValue* value = jsc_value_new_string(js_, r->c_str());
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply_, r.error().c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
};

}  // namespace

// The Desktop that ServiceRouter calls back into, and the holder of all per-shell state that the
// GTK callbacks reach through their data pointer.
struct Shell::Impl final : Desktop {
  // Members initialise in declaration order: services is built from *this and calls from services,
  // so that order below must stay.
  explicit Impl(Shell& s) : shell(s), services(*this), calls(s.context_.grants, services, s.parts_.commands) {}

  Shell& shell;
  ServiceRouter services;
  CallRouter calls;
  KeylessLog keyless;
  // The only references the shell holds to page calls: keyed calls awaiting their answer.
  std::unordered_map<std::string, std::unique_ptr<PendingReply>> pending;
  // The ids among them of the commands that stream a reply.
  std::unordered_set<std::string> replying;
  // Ids start at 1 and only grow, so one never repeats and never equals the shell's own id
  // "close".
  std::uint64_t next_call = 1;
  std::unique_ptr<FileChooser> native_chooser;
  std::unique_ptr<DownloadSaver> downloads;
  unsigned memory_limit_mib = 0;
  std::unique_ptr<RecoveryPrompts> native_prompts;
  std::unique_ptr<PageGuard> guard;
  std::unique_ptr<KeyGuard> keys;
  std::unique_ptr<CloseGuard> close;
  std::unique_ptr<PageKeeper> keeper;

  // A chooser from the hooks wins; otherwise the native one is made on first use and kept.
  FileChooser& chooser() {
    if (shell.hooks_.chooser) return *shell.hooks_.chooser;
    if (!native_chooser) native_chooser = native_file_chooser();
    return *native_chooser;
  }

  RecoveryPrompts& prompts() {
    if (shell.hooks_.prompts) return *shell.hooks_.prompts;
    if (!native_prompts) native_prompts = native_recovery_prompts();
    return *native_prompts;
  }

  // The FIFO's consumer, on the main thread: answers and events in the order queued. The events
  // queued in a row (a streamed reply's deltas, most often) go to the page as one script: one
  // evaluation in the web process instead of one each.
  static gboolean drain(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string events;
    // Events gather in `events` until an answer comes, so no answer overtakes the events queued
    // before it.
    for (Delivery& d : self->shell.fifo_->drain()) {
      if (d.kind == Delivery::Kind::kEvent) {
        self->services.append_event_script(events, d.name, d.body);
        continue;
      }
      // The events gathered so far go out first, then the answer.
      self->services.deliver(std::exchange(events, {}));
      // This answer ends the call, so its stream no longer counts for CloseGuard.
      self->replying.erase(d.call);
      auto it = self->pending.find(d.call);
      if (it == self->pending.end()) continue;  // answered already, or the shell's own call
      if (d.kind == Delivery::Kind::kOk)
        it->second->answer(std::move(d.body));
      else
        it->second->answer(std::unexpected(std::move(d.body)));
      self->pending.erase(it);
    }
    // Events queued after the last answer go out at the end of the batch.
    self->services.deliver(std::move(events));
    // One idle source per FIFO wake-up, removed after a single drain.
    return G_SOURCE_REMOVE;
  }

  static void write_line(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

  // --- Desktop ---

  void open_dialog(std::string_view, const OpenDialogOptions& options, AnswerFn reply) override {
    const bool multiple = options.multiple;
    chooser().open(shell.window_, options, [multiple, reply = std::move(reply)](auto paths) {
      // A cancelled dialog answers null whatever `multiple` says. A single pick answers the first
      // path, or null for an empty list, so ["/a","/b"] gives "/a".
      if (!paths) return reply("null");
      if (multiple) return reply(to_json_text(*paths));
      reply(to_json_text(paths->empty() ? nlohmann::json(nullptr) : nlohmann::json(paths->front())));
    });
  }

  void save_dialog(std::string_view, const SaveDialogOptions& options, AnswerFn reply) override {
    chooser().save(shell.window_, options,
                   [reply = std::move(reply)](auto path) { reply(path ? to_json_text(*path) : std::string("null")); });
  }

  Answer window_query(std::string_view, std::string_view op) override { return gtk::window_query(shell.window_, op); }
  Answer webview_query(std::string_view, std::string_view op) override { return gtk::webview_query(shell.view_, op); }

  Answer open_url(std::string_view, const std::string& url) override {
    // open_uri gives a text only on failure, so a value here rejects the call with it.
    if (auto error = open_uri(url)) return std::unexpected(std::move(*error));
    return "null";
  }

  void reveal_item(std::string_view, const std::string& path, AnswerFn reply) override {
    gtk::reveal_item(path, std::move(reply));
  }

  void deliver_event(std::string script) override {
    // Events that come before create_window has made the view are dropped.
    if (!shell.view_) return;
    webkit_web_view_evaluate_javascript(shell.view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  // --- signal handlers ---

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::optional<std::string> text;
    // A message that is not a string becomes nullopt, which open_envelope judges like any other.
    if (jsc_value_is_string(value)) text = take_string(jsc_value_to_string(value));
    auto envelope = open_envelope(self->shell.key_, text);
    if (std::holds_alternative<Unkeyed>(envelope)) {
      // Dropped at once, no reference kept: the shell never answers, and WebKit settles the page's
      // promise with undefined.
      if (auto line = self->keyless.dropped()) write_line(*line);
      return TRUE;
    }
    // The id is taken before the envelope's content is judged, so a rejected call also gets a
    // pending entry for drain to settle.
    const std::string id = std::to_string(self->next_call++);
    self->pending.emplace(id, std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));
    Responder responder(self->shell.fifo_, id);
    if (auto* bad = std::get_if<InvalidMessage>(&envelope)) {
      // The rejection goes through the FIFO like any answer, keeping its order with earlier
      // events.
      responder.reject(std::move(bad->message));
      return TRUE;
    }
    auto& call = std::get<BridgeCall>(envelope);
    // Only the two streaming commands count toward CloseGuard's check; drain erases the id when
    // their answer arrives.
    if (streams_reply(call.name)) self->replying.insert(id);
    self->route(std::move(call), std::move(responder));
    return TRUE;
  }

  static bool streams_reply(std::string_view command) {
    return command == "send_message" || command == "regenerate_last";
  }

  void route(BridgeCall call, Responder responder) {
    // The origin handed to the router comes from the view's current URI, or is empty when it has
    // none.
    const char* uri = webkit_web_view_get_uri(shell.view_);
    calls.route(std::move(call), page_origin_of(uri ? uri : ""), kMainLabel, shell.events_, std::move(responder));
  }

  // The window closes: the replies that stream stop, and are stored as stopped replies. The
  // shell's call has an id of its own, so its answer goes to no page call.
  void stop_replies() {
    // The id "close" matches no pending entry, so drain drops this call's answer.
    route(BridgeCall{"stop_generation", nlohmann::json::object()}, Responder(shell.fifo_, "close"));
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // A drop_policy_header hook leaves the policy header off.
    serve_embedded(request, self->shell.context_, !self->shell.hooks_.drop_policy_header);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // A response decision only chooses between showing and downloading; FALSE leaves it to the
    // engine's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (!download_response(uri ? uri : "", webkit_response_policy_decision_is_main_frame_main_resource(response)))
        return FALSE;
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const guint mods = webkit_navigation_action_get_modifiers(action);
    // The facts decide_navigation judges: new window or not, the target, a link click, Ctrl,
    // Shift, and whether the user started it.
    const NavigationRequest request{
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::new_window : NavigationKind::navigation,
        uri ? uri : "",
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
        (mods & GDK_CONTROL_MASK) != 0,
        (mods & GDK_SHIFT_MASK) != 0,
        webkit_navigation_action_is_user_gesture(action) != FALSE,
    };
    switch (decide_navigation(request)) {
      case NavigationVerdict::use:
        webkit_policy_decision_use(decision);
        break;
      case NavigationVerdict::open_externally:
        open_uri(std::string(request.uri));  // a failure leaves the view as it is
        webkit_policy_decision_ignore(decision);
        break;
      case NavigationVerdict::ignore:
        webkit_policy_decision_ignore(decision);
        break;
    }
    // TRUE for every navigation case, since the decision has already been made here.
    return TRUE;
  }

  static gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    run_file_input(self->chooser(), self->shell.window_, request);
    // TRUE claims the request, so the engine shows no chooser of its own.
    return TRUE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
      // A committed load is a new page, so the service router's per-page state is reset before any
      // call of the new page.
      self->services.page_reset();
      if (auto line = self->keyless.page_loaded()) write_line(*line);
    } else if (event == WEBKIT_LOAD_FINISHED && self->shell.hooks_.on_page_loaded) {
      self->shell.hooks_.on_page_loaded(self->shell);
    }
  }

  // Automation drives the one existing view and never gets a new one.
  static GtkWidget* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return GTK_WIDGET(static_cast<Impl*>(data)->shell.view_);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    const SemVer& version = static_cast<Impl*>(data)->shell.context_.package.version;
    webkit_application_info_set_name(info, std::string(kAppName).c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(version.major), static_cast<guint64>(version.minor),
                                        static_cast<guint64>(version.patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
  }

  // The first idle of the loop: the window first, then set-up.
  static gboolean on_first_ready(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // The window and view exist before the hooks and the setup run, so both can reach them.
    self->create_window();
    if (self->shell.hooks_.on_window) self->shell.hooks_.on_window(self->shell);
    if (self->shell.parts_.setup) self->shell.parts_.setup();
    return G_SOURCE_REMOVE;
  }

  void create_window() {
    // Only the first window configuration is used; at() throws when the list is empty.
    const WindowConfig& cfg = shell.context_.config.windows.at(0);
    const Icon& icon = shell.context_.default_window_icon;
    // The pixbuf borrows the icon's RGBA bytes with no destroy function, rows of width × 4 bytes.
    // The default icon keeps its own reference after the unref, and context_ keeps the bytes for
    // the process's life.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                 icon.width * 4, nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    shell.window_ = window;
    gtk_window_set_title(window, cfg.title.c_str());
    gtk_window_set_default_size(window, cfg.width, cfg.height);
    GdkGeometry hints{};
    hints.min_width = cfg.min_width;
    hints.min_height = cfg.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, cfg.resizable);
    gtk_window_set_deletable(window, cfg.closable);
    gtk_window_set_decorated(window, cfg.decorations);
    if (cfg.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // Destroying the window ends gtk_main, and so run().
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    let_close_reach(window);

    WebKitWebView* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context_, "user-content-manager",
                                     shell.content_, "is-controlled-by-automation", shell.hooks_.automation, nullptr));
    shell.view_ = view;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, cfg.scripts);
#ifdef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    if (shell.hooks_.console_to_stdout) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // Network hints go off in this view's own settings before its first load.
    turn_off_network_hints(settings);
    prepare_first_paint(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    // A page's window.close() destroys the top-level window, which quits the loop.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    // The guards are made before the first load, so PageGuard and PageKeeper both see its commit.
    guard = std::make_unique<PageGuard>(view, window, prompts(), memory_limit_mib);
    keys = std::make_unique<KeyGuard>(window, view);
    close = std::make_unique<CloseGuard>(
        window, view, CloseGuard::Streams{[this] { return !replying.empty(); }, [this] { stop_replies(); }});
    keeper = std::make_unique<PageKeeper>(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // The shell keeps file drops to itself: the page never receives dropped files.
    if (cfg.file_drop_handling) gtk_drag_dest_unset(GTK_WIDGET(view));

    // The page starts loading before the window is shown.
    webkit_web_view_load_uri(view, kPageUrl);
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }
};

std::size_t Shell::held_calls() const { return impl_->pending.size(); }

// Null until create_window has made the keeper.
const KeptTexts* Shell::kept() const { return impl_->keeper ? &impl_->keeper->kept() : nullptr; }

Shell::Shell(AppContext context, InvocationKey key, ShellParts parts, ShellHooks hooks)
    : context_(std::move(context)), key_(std::move(key)), parts_(std::move(parts)), hooks_(std::move(hooks)) {}

void Shell::run(AppContext context, InvocationKey key, ShellParts parts, ShellHooks hooks) {
  g_set_prgname("velmora");
  if (!gtk_init_check(nullptr, nullptr)) fatal_stop("running the application failed", "cannot open display");

  // The shell lives until the process ends; command tasks may still reach it at exit.
  auto* shell = new Shell(std::move(context), std::move(key), std::move(parts), std::move(hooks));
  // Impl is made before the FIFO, because the FIFO's wake-up callback captures it.
  shell->impl_ = std::make_unique<Impl>(*shell);
  Impl* impl = shell->impl_.get();
  // g_idle_add_full may be called from any thread, and each call queues one drain on the main
  // loop.
  shell->fifo_ = std::make_shared<Fifo>([impl] { g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::drain, impl, nullptr); });
  shell->events_ = std::make_shared<FifoEventSink>(shell->fifo_);

  WebKitWebsiteDataManager* data = nullptr;
  const auto data_dir = web_data_dir();
  const auto cache_dir = web_cache_dir();
  // Both directories are needed; without either, an engine-default manager is made.
  if (data_dir && cache_dir) {
    data = webkit_website_data_manager_new("base-data-directory", data_dir->c_str(), "base-cache-directory",
                                           cache_dir->c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new(nullptr);  // set-up stops right after with its own message
  }
  // Every request of this session goes to the dead proxy before any view exists.
  route_to_nowhere(data);
  // A limit from the hooks wins; otherwise it is derived from the machine's memory, which is 0
  // when unknown.
  impl->memory_limit_mib = shell->hooks_.web_memory_limit_mib ? shell->hooks_.web_memory_limit_mib
                                                              : web_memory_limit_mib(physical_memory_bytes());
  WebKitMemoryPressureSettings* memory = web_memory_settings(impl->memory_limit_mib);
  shell->web_context_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  if (!shell->web_context_) fatal_stop("running the application failed", "cannot create the web context");

  // The handler gets impl as data; the shell is never freed, so the pointer stays valid.
  webkit_web_context_register_uri_scheme(shell->web_context_, "velmora", &Impl::on_scheme_request, impl, nullptr);
  impl->downloads = std::make_unique<DownloadSaver>(shell->web_context_, shell->events_);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell->web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "velmora");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmora");
  if (shell->hooks_.automation) {
    webkit_web_context_set_automation_allowed(shell->web_context_, TRUE);
    g_signal_connect(shell->web_context_, "automation-started", G_CALLBACK(&Impl::on_automation_started), impl);
  }

  shell->content_ = webkit_user_content_manager_new();
  const std::string key_text = key_script(shell->key_);
  // Start-up scripts go only into the top frame, and only into our own origin's pages.
  static const char* const kOurPages[] = {"velmora://localhost/*", nullptr};
  // The bridge primitive goes in first and the key script second, ahead of the hooks' scripts, all
  // at document start.
  std::vector<std::string> scripts = {std::string(bridge_primitive_script()), key_text};
  scripts.insert(scripts.end(), shell->hooks_.user_scripts.begin(), shell->hooks_.user_scripts.end());
  for (const std::string& text : scripts) {
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOurPages, nullptr);
    webkit_user_content_manager_add_script(shell->content_, script);
    webkit_user_script_unref(script);
  }
  // The signal detail must match kHandlerName, which the next line registers.
  g_signal_connect(shell->content_, "script-message-with-reply-received::velmora", G_CALLBACK(&Impl::on_message), impl);
  webkit_user_content_manager_register_script_message_handler_with_reply(shell->content_, kHandlerName, nullptr);

  // The window is made on the loop's first idle, once gtk_main runs.
  g_idle_add(&Impl::on_first_ready, impl);
  gtk_main();
  // on_closed runs after gtk_main has returned, when the window is already destroyed.
  if (shell->hooks_.on_closed) shell->hooks_.on_closed(*shell);
}

}  // namespace velmora::shell::gtk
