/*
 * Builds the fixed page grant table and decides whether a page may invoke a named operation.
 * build_page_grant_table compiles the window patterns once. It gives each key in kGrantedKeys one
 * local-origin grant over those windows, and it adds an opener scope of URL patterns.
 * resolveAccess checks denials first, then keeps the grants whose origin and window or webview
 * patterns fit the caller. page_origin_of derives that caller origin from the page URL.
 */
#include "shell/grants.h"

#include <algorithm>
#include <array>

namespace velmora::shell {
namespace {

// Names take the form "plugin:{service}|{operation}". A name missing here never enters the allowed
// map this file builds, so resolveAccess refuses it.
constexpr auto kGrantedKeys = std::to_array<std::string_view>({
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|version",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
});

// Each pattern becomes one allow entry under the "opener" scope, keyed by "url".
constexpr auto kOpenerUrls = std::to_array<std::string_view>({"mailto:*", "tel:*", "http://*", "https://*"});

bool matches_any(const std::vector<Glob>& patterns, std::string_view label) {
  // An empty pattern list matches nothing.
  return std::ranges::any_of(patterns, [&](const Glob& g) { return g.matches(label); });
}

bool origin_admits(const CallOrigin& grant, const PageOrigin& call) {
  // Local grants admit only local pages. A remote grant needs a non-local page whose full URL its
  // glob matches.
  if (std::holds_alternative<LocalOrigin>(grant)) return call.local;
  return !call.local && std::get<RemoteOrigin>(grant).url.matches(call.url);
}

}  // namespace

PageOrigin page_origin_of(std::string_view url) {
  constexpr std::string_view kLocal = "velmora://localhost";
  const bool local = url.starts_with(kLocal) && (url.size() == kLocal.size() || url[kLocal.size()] == '/' ||
                                                 url[kLocal.size()] == '?' || url[kLocal.size()] == '#');
  return {local, std::string(url)};
}

std::expected<PageGrantTable, std::string> build_page_grant_table(std::span<const std::string_view> window_patterns) {
  std::vector<Glob> windows;
  for (auto p : window_patterns) {
    auto g = Glob::compile(p);
    // The first pattern that fails to compile fails the whole table with that pattern's message.
    if (!g) return std::unexpected(g.error());
    windows.push_back(std::move(*g));
  }
  PageGrantTable table;
  for (auto key : kGrantedKeys)
    table.allowed.emplace(std::string(key), std::vector<OperationGrant>{{LocalOrigin{}, windows, {}, std::nullopt}});
  GrantScope opener;
  for (auto url : kOpenerUrls) opener.allow.push_back({{"url", url}});
  table.serviceScopes.emplace("opener", std::move(opener));
  return table;
}

std::optional<std::vector<const OperationGrant*>> resolveAccess(const PageGrantTable& table, std::string_view name,
                                                                std::string_view window, std::string_view webview,
                                                                const PageOrigin& origin) {
  // A denial wins over any allowance for the same name.
  if (table.denied.contains(name)) return std::nullopt;
  auto it = table.allowed.find(name);
  if (it == table.allowed.end()) return std::nullopt;
  std::vector<const OperationGrant*> kept;
  for (const auto& grant : it->second) {
    if (!origin_admits(grant.origin, origin)) continue;
    // Either list matching is enough, so a grant whose webview list is empty can still admit by
    // window.
    if (matches_any(grant.webviewPatterns, webview) || matches_any(grant.windowPatterns, window))
      kept.push_back(&grant);
  }
  // nullopt means refused. A returned vector is never empty, and its pointers point into table, so
  // they are valid only while table lives.
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace velmora::shell
