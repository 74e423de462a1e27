// The check every page call passes after its key: service calls need a grant, application
// commands pass unchecked. Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/grants.h"

namespace velmora::shell {

inline constexpr std::string_view kMainLabel = "main";

// An admitted "plugin:{service}|{operation}" call. The views point into the checked name and
// the table, which must outlive it.
struct ServiceCall {
  std::string_view service;
  std::string_view operation;
  std::vector<const OperationGrant*> grants;
  const GrantScope* service_scope = nullptr;  // the service's entry of serviceScopes, if any
};
struct AppCommand {};
struct Refused {
  std::string message;  // "Command {} not allowed by ACL"
};
using CallRoute = std::variant<ServiceCall, AppCommand, Refused>;

CallRoute check_call(const PageGrantTable& table, std::string_view name, std::string_view window,
                     std::string_view webview, const PageOrigin& origin);

// Admits `url` when no deny pattern and some allow pattern of the opener's scope ({"url": glob}
// entries) match the whole URL and no program is named. Else "Not allowed to open url {}{}".
std::optional<std::string> opener_refusal(const GrantScope* scope, std::string_view url,
                                          std::optional<std::string_view> with);

}  // namespace velmora::shell
