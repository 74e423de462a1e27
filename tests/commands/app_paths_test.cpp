/*
 * Checks that get_app_paths builds the five application folders through an injected environment
 * lookup. Ill-formed bytes in the root become U+FFFD in the JSON. Any failed lookup fails the
 * whole call. The bridge command ignores its arguments and does not recreate the folders.
 */
#include "commands/app_paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/app.h"

namespace velmora {
namespace {

using Json = nlohmann::json;

// XDG_DATA_HOME = `home` for the first `good` lookups, then no usable root; counts the lookups.
RootLookup lookup_of(std::string home, int good, std::shared_ptr<int> calls) {
  // Only XDG_DATA_HOME lookups are counted. Once `good` of them have run, it returns an empty
  // string, and the second function supplies no other home.
  return RootLookup{[=](const char* name) -> std::optional<std::string> {
                      if (std::string_view(name) != "XDG_DATA_HOME") return std::nullopt;
                      return ++*calls <= good ? home : std::string();
                    },
                    [] { return std::nullopt; }};
}

TEST(AppPaths, FivePathsUnderTheRoot) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> homes[] = {
      {"/home/u/.local/share", "/home/u/.local/share/Velmora"},
      {"/tmp/\xF0\x9F\x98\x80", "/tmp/\xF0\x9F\x98\x80/Velmora"},  // non-BMP: its 4 bytes
      {"/tmp/a\xFF"
       "b",
       "/tmp/a" + r + "b/Velmora"},
      {"/tmp/\xE5\xA4", "/tmp/" + r + "/Velmora"},  // one maximal subpart, one U+FFFD
  };
  for (const auto& [home, root] : homes) {
    auto calls = std::make_shared<int>(0);
    auto paths = get_app_paths(lookup_of(home, 5, calls));
    ASSERT_TRUE(paths.has_value()) << paths.error();
    EXPECT_EQ(app_paths_to_json(*paths), R"({"appDataDir":")" + root + R"(","cardsDir":")" + root +
                                             R"(/cards","backupsDir":")" + root + R"(/备份","logsDir":")" + root +
                                             R"(/logs","i18nCacheDir":")" + root + R"(/i18n"})")
        << home;
    // One lookup is made for each of the five paths.
    EXPECT_EQ(*calls, 5);
  }
}

TEST(AppPaths, AnyFailedLookupFailsTheWhole) {
  for (int good = 0; good < 5; ++good) {
    auto calls = std::make_shared<int>(0);
    // For example, with good = 2 the third lookup gets an empty string and the call fails with
    // calls == 3. Nothing is looked up after the first failure.
    EXPECT_EQ(get_app_paths(lookup_of("/tmp", good, calls)).error(), "无法获取应用数据目录");
    EXPECT_EQ(*calls, good + 1);
  }
}

TEST(AppPaths, ThroughTheBridge) {
  testing::TestApp app;
  // Unknown extra keys are ignored.
  auto first = app.invoke("get_app_paths", {{"cardId", "ignored"}, {"x", 1}});
  ASSERT_TRUE(first.ok) << first.body;
  auto reply = Json::parse(first.body);
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply["appDataDir"], app.root().root());
  EXPECT_EQ(reply["backupsDir"], app.root().root() + "/备份");

  for (const char* folder : {"cards", "备份", "logs", "i18n"})
    std::filesystem::remove_all(app.root().root() + "/" + folder);
  // Arguments that are not an object are accepted too. The folders removed above stay absent, so
  // this command does not create them.
  auto again = app.invoke("get_app_paths", "not an object");
  EXPECT_EQ(again.body, first.body);
  for (const char* folder : {"cards", "备份", "logs", "i18n"})
    EXPECT_FALSE(std::filesystem::exists(app.root().root() + "/" + folder)) << folder;
}

}  // namespace
}  // namespace velmora
