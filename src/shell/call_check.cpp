/*
 * Decides from the grant table whether a page call may run and what kind it is. Application
 * command names pass unless the table checks them. "plugin:" names need a grant and are split into
 * service and operation.
 */
#include "shell/call_check.h"

#include <fmt/format.h>

namespace velmora::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Entries without a string "url", and patterns that fail to compile, are skipped rather than
// failing the check.
bool any_url_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    auto it = entry.find("url");
    if (it == entry.end() || !it->is_string()) continue;
    auto glob = Glob::compile(it->get_ref<const std::string&>());
    if (glob && glob->matches(url)) return true;
  }
  return false;
}

}  // namespace

CallRoute check_call(const PageGrantTable& table, std::string_view name, std::string_view window,
                     std::string_view webview, const PageOrigin& origin) {
  auto grants = resolveAccess(table, name, window, webview, origin);
  if (!name.starts_with(kPluginPrefix)) {
    if (table.checksAppCommands && !grants) return Refused{fmt::format("Command {} not allowed by ACL", name)};
    return AppCommand{};
  }
  if (!grants) return Refused{fmt::format("Command {} not allowed by ACL", name)};
  auto rest = name.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos)  // only reachable with a table that grants such a key
    return Refused{fmt::format("Command {} not allowed by ACL", name)};
  // For "plugin:fs|read" the service is "fs" and the operation is "read"; a second "|" stays in
  // the operation.
  ServiceCall call{rest.substr(0, bar), rest.substr(bar + 1), std::move(*grants), nullptr};
  if (auto it = table.serviceScopes.find(call.service); it != table.serviceScopes.end())
    call.service_scope = &it->second;
  return call;
}

std::optional<std::string> opener_refusal(const GrantScope* scope, std::string_view url,
                                          std::optional<std::string_view> with) {
  // A named program refuses the URL outright, and a deny match wins over any allow match; a
  // missing scope admits nothing.
  const bool admitted =
      scope != nullptr && !with && !any_url_matches(scope->deny, url) && any_url_matches(scope->allow, url);
  if (admitted) return std::nullopt;
  return fmt::format("Not allowed to open url {}{}", url, with ? fmt::format(" with {}", *with) : std::string());
}

}  // namespace velmora::shell
