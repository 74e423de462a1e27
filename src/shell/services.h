// The shell's own services as the page reaches them ("plugin:{service}|{operation}"), after the
// call check admitted the call. Desktop work goes through the Desktop interface, so the same
// router runs in the window and in the command-line tool.
//
// Thread-safety: main thread only (the router and every Desktop method).
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/call_check.h"
#include "shell/context.h"
#include "shell/listeners.h"

namespace velmora::shell {

// Success: the compact JSON text of the value. Failure: the error text.
using Answer = std::expected<std::string, std::string>;
using AnswerFn = std::function<void(Answer)>;

// Compact JSON, ill-formed UTF-8 replaced rather than thrown on.
std::string to_json_text(const nlohmann::json& value);

// A file passes when its extension is one of `extensions` (without the dot) or its type
// matches one of `mime_types` ("image/png", "image/*").
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  std::vector<std::string> mime_types;
};
struct OpenDialogOptions {
  bool multiple = false;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
  std::optional<std::string> title;
};
struct SaveDialogOptions {
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
  std::optional<std::string> title;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Each answers once, later or at once: a path, a list of paths (multiple), or null.
  virtual void open_dialog(std::string_view key, const OpenDialogOptions& options, AnswerFn reply) = 0;
  virtual void save_dialog(std::string_view key, const SaveDialogOptions& options, AnswerFn reply) = 0;
  // `operation` is one of the implemented window / web-view queries.
  virtual Answer window_query(std::string_view key, std::string_view operation) = 0;
  virtual Answer webview_query(std::string_view key, std::string_view operation) = 0;
  // Called only with URLs the opener check admitted.
  virtual Answer open_url(std::string_view key, const std::string& url) = 0;
  virtual void reveal_item(std::string_view key, const std::string& path, AnswerFn reply) = 0;
  // Runs a script of event callbacks in the page.
  virtual void deliver_event(std::string script) = 0;
};

// A Desktop without a desktop: every desktop operation fails with "{key} needs the desktop
// shell" and events are dropped.
class HeadlessDesktop final : public Desktop {
 public:
  void open_dialog(std::string_view key, const OpenDialogOptions&, AnswerFn reply) override;
  void save_dialog(std::string_view key, const SaveDialogOptions&, AnswerFn reply) override;
  Answer window_query(std::string_view key, std::string_view) override;
  Answer webview_query(std::string_view key, std::string_view) override;
  Answer open_url(std::string_view key, const std::string&) override;
  void reveal_item(std::string_view key, const std::string&, AnswerFn reply) override;
  void deliver_event(std::string) override {}
};

// The implemented window queries (the 12 is_* included) and web-view queries.
bool is_window_query(std::string_view operation);
bool is_webview_query(std::string_view operation);

class ServiceRouter {
 public:
  explicit ServiceRouter(Desktop& desktop) : desktop_(desktop) {}

  // Answers an admitted call exactly once. `name` is the full key as sent. An operation that is
  // not implemented answers "Command {name} not found"; a handler that throws answers
  // "命令执行失败: {what}".
  void handle(const ServiceCall& call, std::string_view name, const nlohmann::json& args, AnswerFn reply);

  // Delivers an event to the page's listeners of `event`, in the order they were added.
  // `payload_json` must be valid JSON text; anything else is dropped. No listener: dropped.
  void emit(std::string_view event, std::string_view payload_json);

  // The script `emit` would deliver, appended to `script` instead (nothing when it would drop the
  // event), so that a caller with many events runs them in the page as one script.
  void append_event_script(std::string& script, std::string_view event, std::string_view payload_json) const;

  // Runs a script gathered by `append_event_script`; an empty one is not sent.
  void deliver(std::string script) {
    if (!script.empty()) desktop_.deliver_event(std::move(script));
  }

  // A new main-frame load committed: the old page's listeners are gone.
  void page_reset() { listeners_.reset(); }

 private:
  // The answer, or nullopt when `reply` was handed on and answers later.
  std::optional<Answer> dispatch(const ServiceCall& call, std::string_view name, const nlohmann::json& args,
                                 AnswerFn& reply);

  Desktop& desktop_;
  ListenerTable listeners_;
};

}  // namespace velmora::shell
