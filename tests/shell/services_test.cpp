#include "shell/services.h"

#include <gtest/gtest.h>

#include "util/path_join.h"

namespace velmora::shell {
namespace {

using nlohmann::json;

class RecordingDesktop final : public Desktop {
 public:
  std::vector<std::string> scripts;
  std::vector<std::string> opened;
  // The multiple option selects an array answer, otherwise a single path, so a case can tell that
  // its options reached the desktop.
  void open_dialog(std::string_view, const OpenDialogOptions& o, AnswerFn reply) override {
    reply(o.multiple ? std::string(R"(["/a","/b"])") : std::string(R"("/a")"));
  }
  void save_dialog(std::string_view, const SaveDialogOptions&, AnswerFn reply) override { reply("null"); }
  // Echoing the op name as a JSON string shows which operation the router asked for.
  Answer window_query(std::string_view, std::string_view op) override { return to_json_text(op); }
  Answer webview_query(std::string_view, std::string_view op) override { return to_json_text(op); }
  Answer open_url(std::string_view, const std::string& url) override {
    opened.push_back(url);
    return "null";
  }
  void reveal_item(std::string_view, const std::string&, AnswerFn reply) override { reply("null"); }
  void deliver_event(std::string script) override { scripts.push_back(std::move(script)); }
};

class Services : public ::testing::Test {
 protected:
  // A Refused route returns its message as the error; otherwise the ServiceCall goes to the
  // router. The callback must fire exactly once and synchronously, and with no answer the result
  // is the error "none".
  Answer call(std::string_view name, const json& args) {
    auto route = check_call(table_, name, "main", "main", page_origin_of("velmora://localhost/"));
    if (auto* r = std::get_if<Refused>(&route)) return std::unexpected(r->message);
    std::optional<Answer> out;
    router_.handle(std::get<ServiceCall>(route), name, args, [&](Answer r) {
      EXPECT_FALSE(out) << "answered twice";
      out = std::move(r);
    });
    EXPECT_TRUE(out) << "no answer";
    return out.value_or(std::unexpected(std::string("none")));
  }

  // The table grants the single page label "main" and is dereferenced unchecked, so building it
  // must succeed.
  PageGrantTable table_ = *build_page_grant_table(std::vector<std::string_view>{"main"});
  RecordingDesktop desktop_;
  // router_ is declared after desktop_, so by member initialization order the desktop already
  // exists when the router receives it.
  ServiceRouter router_{desktop_};
};

TEST_F(Services, Answers) {
  struct Case {
    std::string_view name;
    json args;
    Answer expected;
  };
  // These rows cover fixed app answers, path joining, dialog options passed to the desktop, echoed
  // window and webview queries, and open_url, where a null "with" is accepted. Unlisten of an
  // unknown id still answers null.
  const Case cases[] = {
      {"plugin:app|name", json::object(), R"("velmora")"},
      {"plugin:app|version", json::object(), R"("0.3.0")"},
      {"plugin:path|join", {{"paths", {"/a", "b/c.png"}}}, R"("/a/b/c.png")"},
      {"plugin:dialog|open", {{"options", {{"multiple", true}}}}, R"(["/a","/b"])"},
      {"plugin:dialog|open", {{"options", {{"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}}}}, R"("/a")"},
      {"plugin:dialog|save", {{"options", {{"defaultPath", "image.png"}}}}, "null"},
      {"plugin:window|is_maximized", json::object(), R"("is_maximized")"},
      {"plugin:webview|webview_size", json::object(), R"("webview_size")"},
      {"plugin:opener|open_url", {{"url", "https://x"}}, "null"},
      {"plugin:opener|open_url", {{"url", "https://x"}, {"with", nullptr}}, "null"},
      {"plugin:event|unlisten", {{"event", "e"}, {"eventId", 99}}, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.expected) << c.name;
  // Both accepted open_url calls reached the desktop.
  EXPECT_EQ(desktop_.opened, (std::vector<std::string>{"https://x", "https://x"}));
}

TEST_F(Services, Errors) {
  struct Case {
    std::string_view name;
    json args;
    std::string error;
  };
  // A command the router does not know is "not found", while a known but ungranted one is "not
  // allowed by ACL". Argument errors name the key and the expected type, and open_url refuses a
  // file URL and any "with" value.
  const Case cases[] = {
      {"plugin:app|shell_version", json::object(), "Command plugin:app|shell_version not found"},
      {"plugin:dialog|message", json::object(), "Command plugin:dialog|message not found"},
      {"plugin:window|cursor_position", json::object(), "Command plugin:window|cursor_position not found"},
      {"plugin:webview|internal_toggle_devtools", json::object(),
       "Command plugin:webview|internal_toggle_devtools not found"},
      {"plugin:menu|new", json::object(), "Command plugin:menu|new not found"},
      {"plugin:window|set_title", json::object(), "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:path|join", json::object(),
       "invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing required key paths"},
      {"plugin:path|join",
       {{"paths", "x"}},
       "invalid args `paths` for command `plugin:path|join`: invalid type: string \"x\", expected a sequence"},
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {"plugin:opener|open_url",
       {{"url", "https://x"}, {"with", "firefox"}},
       "Not allowed to open url https://x with firefox"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), std::unexpected(c.error)) << c.name;
  // No refused URL reached the desktop.
  EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(Services, EventsReachOnlyTheirListenersInOrder) {
  // Listen answers ids 1, 2, 3 in call order, counted across all event names.
  EXPECT_EQ(call("plugin:event|listen", {{"event", "chat-stream"}, {"target", {{"kind", "Any"}}}, {"handler", 7}}),
            "1");
  EXPECT_EQ(call("plugin:event|listen", {{"event", "other"}, {"target", {{"kind", "Any"}}}, {"handler", 8}}), "2");
  EXPECT_EQ(call("plugin:event|listen", {{"event", "chat-stream"}, {"target", {{"kind", "Any"}}}, {"handler", 9}}),
            "3");
  // One emit sends a single script with one callback per matching listener in listen order. Each
  // callback carries the listener's id, and the payload is inserted as raw JSON.
  router_.emit("chat-stream", R"({"type":"delta","content":"x"})");
  ASSERT_EQ(desktop_.scripts.size(), 1u);
  EXPECT_EQ(
      desktop_.scripts[0],
      R"(window.__VELMORA_BRIDGE__.callback(7,{"event":"chat-stream","id":1,"payload":{"type":"delta","content":"x"}});)"
      R"(window.__VELMORA_BRIDGE__.callback(9,{"event":"chat-stream","id":3,"payload":{"type":"delta","content":"x"}});)");

  // After unlisten of id 1 only handler 9 receives, and an emit from the page is delivered the
  // same way.
  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "chat-stream"}, {"eventId", 1}}), "null");
  EXPECT_EQ(call("plugin:event|emit", {{"event", "chat-stream"}, {"payload", {{"n", 2}}}}), "null");
  ASSERT_EQ(desktop_.scripts.size(), 2u);
  EXPECT_EQ(desktop_.scripts[1],
            R"(window.__VELMORA_BRIDGE__.callback(9,{"event":"chat-stream","id":3,"payload":{"n":2}});)");

  // append_event_script adds to the batch only for events with a listener and payload text that
  // parses as JSON.
  std::string batch;
  router_.append_event_script(batch, "chat-stream", "1");
  router_.append_event_script(batch, "nobody", "2");
  router_.append_event_script(batch, "chat-stream", "not json");
  router_.append_event_script(batch, "chat-stream", "3");
  EXPECT_EQ(batch, R"(window.__VELMORA_BRIDGE__.callback(9,{"event":"chat-stream","id":3,"payload":1});)"
                   R"(window.__VELMORA_BRIDGE__.callback(9,{"event":"chat-stream","id":3,"payload":3});)");
  // Delivering an empty batch sends no script.
  router_.deliver("");
  EXPECT_EQ(desktop_.scripts.size(), 2u);

  router_.emit("nobody", "1");
  router_.emit("chat-stream", "not json");
  // page_reset drops every listener, so the later emit sends nothing.
  router_.page_reset();
  router_.emit("chat-stream", "1");
  EXPECT_EQ(desktop_.scripts.size(), 2u);
  // Listener ids keep counting after the reset, so the next one is 4.
  EXPECT_EQ(call("plugin:event|listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}), "4");
}

TEST(PathJoin, JoinsLikeFilesystemPath) {
  struct Case {
    std::vector<std::string> parts;
    std::string joined;
  };
  // The joins follow std::filesystem::path: an absolute later part replaces what came before, ".."
  // is kept as written, an empty last part adds a trailing slash, and no parts give an empty
  // string.
  const Case cases[] = {
      {{"/a", "b/c.png"}, "/a/b/c.png"}, {{"/a/", "b"}, "/a/b"}, {{"/a", "/etc/passwd"}, "/etc/passwd"},
      {{"a", "../b"}, "a/../b"},         {{"a", ""}, "a/"},      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(util::join_paths(c.parts), c.joined);
}

}  // namespace
}  // namespace velmora::shell
