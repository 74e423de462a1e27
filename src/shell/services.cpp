/*
 * Parses the arguments of each admitted call and answers either with the value dispatch returns or
 * through reply. Dialog and reveal calls move reply into a Desktop, which answers later. handle
 * turns a thrown std::exception into an error answer. Events run the other way: listen and
 * unlisten edit the listener table, and emit builds one script for the current listeners and hands
 * it to the Desktop.
 */
#include "shell/services.h"

#include <algorithm>
#include <array>
#include <exception>

#include <fmt/format.h>

#include "core/router.h"
#include "shell/args.h"
#include "util/path_join.h"

namespace velmora::shell {
namespace {

using nlohmann::json;

// Only these names reach Desktop::window_query; any other window operation ends as command not
// found.
constexpr auto kWindowQueries = std::to_array<std::string_view>({
    "title",          "inner_size",       "outer_size",
    "inner_position", "outer_position",   "scale_factor",
    "theme",          "is_always_on_top", "is_closable",
    "is_decorated",   "is_enabled",       "is_focused",
    "is_fullscreen",  "is_maximizable",   "is_maximized",
    "is_minimizable", "is_minimized",     "is_resizable",
    "is_visible",     "get_all_windows",  "internal_toggle_maximize",
});
constexpr auto kWebviewQueries =
    std::to_array<std::string_view>({"get_all_webviews", "webview_position", "webview_size"});

// What every desktop service answers without a window.
std::unexpected<std::string> needs_shell(std::string_view key) {
  // `key` is the full call name, so the error names the call that needed the shell.
  return std::unexpected(fmt::format("{} needs the desktop shell", key));
}

std::expected<std::vector<FileFilter>, std::string> read_filters(const json& options, std::string_view name) {
  std::vector<FileFilter> out;
  auto it = options.find("filters");
  // Absent or null filters mean no filtering: the result is an empty list, not an error.
  if (it == options.end() || it->is_null()) return out;
  if (!it->is_array()) return std::unexpected(invalid_type("options", name, *it, "a sequence"));
  for (const auto& f : *it) {
    // Both fields are read before either is checked, so when both fail, the error from the name is
    // the one answered.
    auto fname = arg_string(f, "name", name);
    auto exts = arg_strings(f, "extensions", name);
    if (!fname) return std::unexpected(fname.error());
    if (!exts) return std::unexpected(exts.error());
    // Only name and extensions come from the page; mime_types stays empty.
    out.push_back({std::move(*fname), std::move(*exts)});
  }
  return out;
}

std::expected<const json*, std::string> read_options(const json& args, std::string_view name) {
  auto options = arg_value(args, "options", name);
  // A failure from arg_value passes through as it is; a value that is present must also be a JSON
  // object, or the call fails naming DialogOptions.
  if (!options) return options;
  if (!(*options)->is_object())
    return std::unexpected(invalid_type("options", name, **options, "struct DialogOptions"));
  return options;
}

}  // namespace

// No indentation; non-ASCII text stays UTF-8 instead of being escaped, and invalid UTF-8 is
// replaced with U+FFFD instead of throwing.
std::string to_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool is_window_query(std::string_view op) { return std::ranges::find(kWindowQueries, op) != kWindowQueries.end(); }
bool is_webview_query(std::string_view op) { return std::ranges::find(kWebviewQueries, op) != kWebviewQueries.end(); }

void HeadlessDesktop::open_dialog(std::string_view key, const OpenDialogOptions&, AnswerFn reply) {
  reply(needs_shell(key));
}
void HeadlessDesktop::save_dialog(std::string_view key, const SaveDialogOptions&, AnswerFn reply) {
  reply(needs_shell(key));
}
Answer HeadlessDesktop::window_query(std::string_view key, std::string_view) { return needs_shell(key); }
Answer HeadlessDesktop::webview_query(std::string_view key, std::string_view) { return needs_shell(key); }
Answer HeadlessDesktop::open_url(std::string_view key, const std::string&) { return needs_shell(key); }
void HeadlessDesktop::reveal_item(std::string_view key, const std::string&, AnswerFn reply) { reply(needs_shell(key)); }

void ServiceRouter::handle(const ServiceCall& call, std::string_view name, const json& args, AnswerFn reply) {
  std::optional<Answer> r;
  try {
    r = dispatch(call, name, args, reply);
  } catch (const std::exception& e) {
    // Any std::exception from argument parsing or from a Desktop call becomes an error answer;
    // other thrown types are not caught here.
    r = std::unexpected(fmt::format("命令执行失败: {}", e.what()));
  }
  // A nullopt r means dispatch handed reply on, so nothing is answered here.
  if (r && reply) reply(std::move(*r));  // a reply handed on before a throw answers through its new owner
}

std::optional<Answer> ServiceRouter::dispatch(const ServiceCall& call, std::string_view name, const json& args,
                                              AnswerFn& reply) {
  const auto s = call.service;
  const auto op = call.operation;
  // An app or event call with an unlisted operation leaves its branch and gets the not-found
  // answer at the end.
  if (s == "app") {
    if (op == "name") return to_json_text(kAppName);
    if (op == "version") return to_json_text(kAppVersion);
  } else if (s == "path" && op == "join") {
    auto paths = arg_strings(args, "paths", name);
    if (!paths) return std::unexpected(paths.error());
    return to_json_text(util::join_paths(*paths));
  } else if (s == "event") {
    if (op == "listen") {
      auto event = arg_string(args, "event", name);
      if (!event) return std::unexpected(event.error());
      auto handler = arg_u64(args, "handler", name);
      if (!handler) return std::unexpected(handler.error());
      // The id that listen returns is sent back; the page passes it as eventId to unlisten.
      return to_json_text(listeners_.listen(std::move(*event), *handler));
    }
    if (op == "unlisten") {
      auto event = arg_string(args, "event", name);
      if (!event) return std::unexpected(event.error());
      auto id = arg_u64(args, "eventId", name);
      if (!id) return std::unexpected(id.error());
      listeners_.unlisten(*event, *id);
      return "null";
    }
    if (op == "emit") {
      auto event = arg_string(args, "event", name);
      if (!event) return std::unexpected(event.error());
      auto it = args.find("payload");
      // An absent payload is delivered as JSON null; a present one is serialised again compactly,
      // so emit always receives valid JSON.
      emit(*event, it == args.end() ? "null" : to_json_text(*it));
      return "null";
    }
  } else if (s == "opener") {
    if (op == "open_url") {
      auto url = arg_string(args, "url", name);
      if (!url) return std::unexpected(url.error());
      auto with = arg_optional_string(args, "with", name);
      if (!with) return std::unexpected(with.error());
      // The opener check sees the url and `with`; any refusal becomes the error answer, and only
      // an admitted url reaches the Desktop.
      if (auto refusal = opener_refusal(call.service_scope, *url, *with)) return std::unexpected(*refusal);
      return desktop_.open_url(name, *url);
    }
    if (op == "reveal_item_in_dir") {
      auto path = arg_string(args, "path", name);
      if (!path) return std::unexpected(path.error());
      desktop_.reveal_item(name, *path, std::move(reply));
      // reply was moved into the Desktop, which answers once the work is done.
      return std::nullopt;  // answered through `reply`
    }
  } else if (s == "dialog" && (op == "open" || op == "save")) {
    // Options are parsed in the same order for open and save, so any type error is answered before
    // a dialog opens.
    auto options = read_options(args, name);
    if (!options) return std::unexpected(options.error());
    const json& o = **options;
    auto filters = read_filters(o, name);
    if (!filters) return std::unexpected(filters.error());
    auto default_path = arg_optional_string(o, "defaultPath", name);
    if (!default_path) return std::unexpected(default_path.error());
    auto title = arg_optional_string(o, "title", name);
    if (!title) return std::unexpected(title.error());
    if (op == "save") {
      desktop_.save_dialog(name, {std::move(*filters), std::move(*default_path), std::move(*title)}, std::move(reply));
    } else {
      // multiple is read only for open: absent or null means a single file, a non-boolean value
      // fails, and save ignores the field.
      bool multiple = false;
      if (auto m = o.find("multiple"); m != o.end() && !m->is_null()) {
        if (!m->is_boolean()) return std::unexpected(invalid_type("options", name, *m, "a boolean"));
        multiple = m->get<bool>();
      }
      desktop_.open_dialog(name, {multiple, std::move(*filters), std::move(*default_path), std::move(*title)},
                           std::move(reply));
    }
    return std::nullopt;  // answered through `reply`
  } else if (s == "window" && is_window_query(op)) {
    return desktop_.window_query(name, op);
  } else if (s == "webview" && is_webview_query(op)) {
    return desktop_.webview_query(name, op);
  }
  // Reached by every service and operation pair that no branch above answered.
  return std::unexpected(command_not_found(name));
}

void ServiceRouter::emit(std::string_view event, std::string_view payload_json) {
  std::string script;
  append_event_script(script, event, payload_json);
  deliver(std::move(script));
}

void ServiceRouter::append_event_script(std::string& script, std::string_view event,
                                        std::string_view payload_json) const {
  const auto targets = listeners_.listeners_of(event);
  // json::accept validates without throwing; an invalid payload drops the event for every
  // listener.
  if (targets.empty() || !json::accept(payload_json)) return;
  for (const auto& l : targets) script += event_script(event, l, payload_json);
}

}  // namespace velmora::shell
