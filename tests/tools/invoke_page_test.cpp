// velmora-invoke's page side: --origin and --window, and calls through the page's call check.
#include <gtest/gtest.h>

#include "invoke.h"
#include "support/app.h"

namespace velmora::tools {
namespace {

using Json = nlohmann::json;

TEST(InvokePage, OptionsNameThePage) {
  using V = std::vector<std::string_view>;
  // A bare command gets the default page side. --origin and --window each take the following
  // argument, and a flag without a value is an error that names the flag.
  auto d = parse_invoke_options(V{"list_cards"});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->page.origin, "velmora://localhost/index.html");
  EXPECT_EQ(d->page.window, "main");
  auto o = parse_invoke_options(V{"--origin", "https://x.test/", "--window", "other", "--ipc"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->ipc);
  EXPECT_EQ(o->page.origin, "https://x.test/");
  EXPECT_EQ(o->page.window, "other");
  EXPECT_EQ(parse_invoke_options(V{"--window"}).error(), "--window needs a value");
}

TEST(InvokePage, CallsPassTheCallCheck) {
  testing::TestApp app;
  struct Case {
    PageSide page;
    std::string command;
    Json args;
    std::string line;
  };
  // A default PageSide is the local page. `remote` differs from it only by origin and `other` only
  // by window, and either difference alone gets path|join refused by the ACL.
  const PageSide local;
  const PageSide remote{"https://x.test/index.html", "main"};
  const PageSide other{"velmora://localhost/index.html", "other"};
  const Case cases[] = {
      {local, "plugin:path|join", {{"paths", {"/a", "b/c.png"}}}, "OK \"/a/b/c.png\"\n"},
      {local, "plugin:app|version", Json::object(), "OK \"0.3.0\"\n"},
      {local, "plugin:window|set_title", Json::object(), "ERR Command plugin:window|set_title not allowed by ACL\n"},
      {local, "plugin:app|shell_version", Json::object(), "ERR Command plugin:app|shell_version not found\n"},
      {local, "plugin:dialog|open", {{"options", Json::object()}}, "ERR plugin:dialog|open needs the desktop shell\n"},
      {local, "plugin:window|title", Json::object(), "ERR plugin:window|title needs the desktop shell\n"},
      {local, "plugin:opener|open_url", {{"url", "https://x"}}, "ERR plugin:opener|open_url needs the desktop shell\n"},
      {local,
       "plugin:opener|open_url",
       {{"url", "file:///etc/passwd"}},
       "ERR Not allowed to open url file:///etc/passwd\n"},
      {remote, "plugin:path|join", {{"paths", {"/a"}}}, "ERR Command plugin:path|join not allowed by ACL\n"},
      {other, "plugin:path|join", {{"paths", {"/a"}}}, "ERR Command plugin:path|join not allowed by ACL\n"},
      {remote, "write_log", {{"level", "info"}, {"message", "m"}}, "OK null\n"},
      {local, "no_such", Json::object(), "ERR Command no_such not found\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // invoke_once writes each output line through the callback, and here the lines are gathered
    // into `out`.
    invoke_once(
        app.router(), app.state(), c.command, c.args, [&](std::string_view l) { out += l; }, c.page);
    EXPECT_EQ(out, c.line) << c.command << " from " << c.page.origin << " in " << c.page.window;
  }
}

}  // namespace
}  // namespace velmora::tools
