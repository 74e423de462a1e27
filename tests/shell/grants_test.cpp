/*
 * Tests the grant table built for window "main" and the checks that use it: counts per service,
 * that every grant is local and for main only, how denied keys and remote grants resolve, how
 * check_call routes a name, which origins are local, and the opener's URL scope.
 */
#include "shell/call_check.h"

#include <map>

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

// Built once and shared; a test that edits it works on a copy.
const PageGrantTable& table() {
  static const PageGrantTable t = *build_page_grant_table(std::vector<std::string_view>{"main"});
  return t;
}
const PageOrigin kLocal = page_origin_of("velmora://localhost/index.html");
const PageOrigin kRemote = page_origin_of("https://example.com/index.html");

TEST(GrantTable, CountsPerService) {
  std::map<std::string, int> counts;
  for (const auto& [key, grants] : table().allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // Keys read "plugin:<service>|<op>", so the text between the seven-character prefix and '|' is
    // the service.
    counts[key.substr(7, key.find('|') - 7)]++;
  }
  const std::map<std::string, int> expected = {{"app", 7},     {"dialog", 3}, {"event", 4}, {"image", 5},
                                               {"menu", 22},   {"opener", 2}, {"path", 8},  {"resources", 1},
                                               {"webview", 4}, {"window", 26}};
  EXPECT_EQ(counts, expected);
  // The ten per-service counts sum to 82, the table's total, so no key falls outside them.
  EXPECT_EQ(table().allowed.size(), 82u);
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().operationScopes.empty());
  EXPECT_FALSE(table().checksAppCommands);
}

TEST(GrantTable, EveryGrantIsLocalMainOnly) {
  for (const auto& [key, grants] : table().allowed) {
    ASSERT_EQ(grants.size(), 1u) << key;
    const auto& g = grants[0];
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(g.origin)) << key;
    ASSERT_EQ(g.windowPatterns.size(), 1u);
    EXPECT_EQ(g.windowPatterns[0].pattern(), "main");
    EXPECT_TRUE(g.webviewPatterns.empty());
    EXPECT_FALSE(g.scopeId.has_value());
  }
  const auto& opener = table().serviceScopes.at("opener");
  EXPECT_EQ(nlohmann::json(opener.allow).dump(),
            R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
  EXPECT_TRUE(opener.deny.empty());
  EXPECT_EQ(table().serviceScopes.size(), 1u);
}

TEST(GrantTable, DeniedKeysAndRemoteGrantsWork) {
  PageGrantTable t = table();
  // A key present in both denied and allowed is refused.
  t.denied["plugin:dialog|open"] = t.allowed["plugin:dialog|open"];
  t.allowed["plugin:app|name"].push_back(
      {RemoteOrigin{*Glob::compile("https://trusted.example/*")}, {*Glob::compile("*")}, {}, {}});
  EXPECT_FALSE(resolveAccess(t, "plugin:dialog|open", "main", "main", kLocal));
  auto remote = resolveAccess(t, "plugin:app|name", "main", "main", page_origin_of("https://trusted.example/x"));
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->size(), 1u);
  EXPECT_FALSE(resolveAccess(t, "plugin:app|name", "main", "main", kRemote));
}

TEST(CallCheck, Routes) {
  struct Case {
    std::string_view name, window;
    const PageOrigin* origin;
    std::string_view expected;  // "service:op", "app", or the refusal text
  };
  // Only an exact lowercase "plugin:" name granted for this window and a local origin becomes a
  // service call, split at '|'; other case, a trailing space, no operation, an ungranted
  // operation, another window or a remote origin is refused with the same text. Names not starting
  // with lowercase "plugin:" go to the app whatever the window or origin, as checksAppCommands is
  // false.
  const Case cases[] = {
      {"plugin:dialog|open", "main", &kLocal, "dialog:open"},
      {"plugin:event|listen", "main", &kLocal, "event:listen"},
      {"plugin:window|set_title", "main", &kLocal, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:opener|open_path", "main", &kLocal, "Command plugin:opener|open_path not allowed by ACL"},
      {"plugin:app|app_hide", "main", &kLocal, "Command plugin:app|app_hide not allowed by ACL"},
      {"plugin:Dialog|open", "main", &kLocal, "Command plugin:Dialog|open not allowed by ACL"},
      {"plugin:dialog|open ", "main", &kLocal, "Command plugin:dialog|open  not allowed by ACL"},
      {"plugin:dialog", "main", &kLocal, "Command plugin:dialog not allowed by ACL"},
      {"plugin:shell|execute", "main", &kLocal, "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:dialog|open", "other", &kLocal, "Command plugin:dialog|open not allowed by ACL"},
      {"plugin:dialog|open", "main", &kRemote, "Command plugin:dialog|open not allowed by ACL"},
      {"PLUGIN:dialog|open", "main", &kLocal, "app"},
      {"list_cards", "main", &kRemote, "app"},
      {"no_such_command", "other", &kLocal, "app"},
  };
  for (const auto& c : cases) {
    auto route = check_call(table(), c.name, c.window, c.window, *c.origin);
    std::string got;
    if (auto* s = std::get_if<ServiceCall>(&route))
      got = std::string(s->service) + ":" + std::string(s->operation);
    else if (std::holds_alternative<AppCommand>(route))
      got = "app";
    else
      got = std::get<Refused>(route).message;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(CallCheck, OriginIsLocalOnlyForOurSchemeAndHost) {
  // Local means exactly scheme velmora and host localhost, with or without a trailing slash.
  EXPECT_TRUE(page_origin_of("velmora://localhost/").local);
  EXPECT_TRUE(page_origin_of("velmora://localhost").local);
  EXPECT_FALSE(page_origin_of("velmora://localhost.evil/").local);
  EXPECT_FALSE(page_origin_of("http://localhost/").local);
  EXPECT_FALSE(page_origin_of("about:srcdoc").local);
}

TEST(OpenerCheck, AdmittedAndRefused) {
  const GrantScope* scope = &table().serviceScopes.at("opener");
  struct Case {
    std::string_view url;
    std::optional<std::string_view> with;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"https://x", {}, {}},
      {"https://", {}, {}},
      {"http://a.b/c?d=e#f", {}, {}},
      {"mailto:a@b.c", {}, {}},
      {"tel:+123", {}, {}},
      {"HTTPS://x", {}, "Not allowed to open url HTTPS://x"},
      {"file:///etc/passwd", {}, "Not allowed to open url file:///etc/passwd"},
      {"", {}, "Not allowed to open url "},
      {"https://x", "firefox", "Not allowed to open url https://x with firefox"},
      {"ftp://x", "firefox", "Not allowed to open url ftp://x with firefox"},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_refusal(scope, c.url, c.with), c.refusal) << c.url;
}

TEST(OpenerCheck, DenyWins) {
  GrantScope scope = table().serviceScopes.at("opener");
  // A deny entry overrides the allow list for the URLs it matches.
  scope.deny.push_back({{"url", "https://blocked.example/*"}});
  EXPECT_TRUE(opener_refusal(&scope, "https://blocked.example/a", std::nullopt));
  EXPECT_FALSE(opener_refusal(&scope, "https://fine.example/a", std::nullopt));
}

}  // namespace
}  // namespace velmora::shell
