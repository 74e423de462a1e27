// The page's grant table: which operations of the shell's own services the page may call.
//
// Built once while the application context is assembled, read-only afterwards; every reader may
// use it from any thread without a lock.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/glob.h"

namespace velmora::shell {

// Where a grant admits calls from: the shell's local origin, or remote pages whose URL matches.
struct LocalOrigin {};
struct RemoteOrigin {
  Glob url;
};
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// Where one call came from, as seen by the shell.
struct PageOrigin {
  bool local = false;
  std::string url;  // the calling page's URL
};

// The page is local when its URL has scheme "velmora" and host "localhost".
PageOrigin page_origin_of(std::string_view url);

// The page the window loads.
inline constexpr char kPageUrl[] = "velmora://localhost/index.html";

struct OperationGrant {
  CallOrigin origin;
  std::vector<Glob> windowPatterns;
  std::vector<Glob> webviewPatterns;
  std::optional<std::uint64_t> scopeId;
};

struct GrantScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

using GrantMap = std::map<std::string, std::vector<OperationGrant>, std::less<>>;

struct PageGrantTable {
  GrantMap allowed;
  GrantMap denied;
  std::map<std::uint64_t, GrantScope> operationScopes;
  std::map<std::string, GrantScope, std::less<>> serviceScopes;
  bool checksAppCommands = false;
};

// The application's table. Each grant is local, for the window patterns given (the application
// passes {"main"}), with no web-view pattern and no scope; "opener" gets its URL list. Fails with
// the glob error when a window pattern does not compile.
std::expected<PageGrantTable, std::string> build_page_grant_table(std::span<const std::string_view> window_patterns);

// The grants that admit `name` from the given window, web view and origin, in table order;
// nullopt when none does (a `denied` key never does).
std::optional<std::vector<const OperationGrant*>> resolveAccess(const PageGrantTable& table, std::string_view name,
                                                                std::string_view window, std::string_view webview,
                                                                const PageOrigin& origin);

}  // namespace velmora::shell
