#include "core/setup.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "core/state.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::exists;
using testing::file_mode;

struct SetupTest : ::testing::Test {
  testing::TempDataRoot home;
  StateRegistry state;
  std::string reports;
  Logger logger{[this](std::string_view text) { reports += text; }};
};

// XDG_DATA_HOME from the test's root for the first `good` lookups, then unusable.
RootLookup failing_after(const testing::TempDataRoot& home, int good) {
  auto calls = std::make_shared<int>(0);
  return RootLookup{[&home, calls, good](const char* name) -> std::optional<std::string> {
                      if (std::string_view(name) != "XDG_DATA_HOME") return std::nullopt;
                      return ++*calls <= good ? home.home() : std::string();
                    },
                    [] { return std::nullopt; }};
}

TEST_F(SetupTest, Succeeds) {
  ASSERT_TRUE(run_setup(state, logger).has_value());
  EXPECT_NE(state.try_get<DbState>(), nullptr);
  ASSERT_NE(state.try_get<GenerationFlag>(), nullptr);
  EXPECT_FALSE(state.get<GenerationFlag>()->stop_requested());
  EXPECT_TRUE(exists(home / "data.db"));
  EXPECT_EQ(logger.path(), home / "logs/error.log");
  EXPECT_EQ(reports, "");
}

TEST_F(SetupTest, StopsAtEachStep) {
  struct Case {
    int good_lookups;  // ensure_data_dirs makes 7, then one each for the log and data.db
    const char* message;
  };
  const Case cases[] = {
      {0, "初始化应用目录失败"},
      {6, "初始化应用目录失败"},
      {7, "获取应用数据目录失败"},
      {8, "获取数据库路径失败"},
  };
  for (const auto& c : cases) {
    StateRegistry fresh;
    Logger quiet{[](std::string_view) {}};
    auto done = run_setup(fresh, quiet, failing_after(home, c.good_lookups));
    ASSERT_FALSE(done.has_value()) << c.good_lookups;
    EXPECT_EQ(done.error().message, c.message) << c.good_lookups;
    EXPECT_EQ(done.error().cause, "无法获取应用数据目录");
    EXPECT_EQ(fresh.try_get<DbState>(), nullptr);
  }
}

TEST_F(SetupTest, StopsOnFolderAndDatabase) {
  ASSERT_EQ(::mkdir(home.root().c_str(), 0700), 0);
  testing::write_file(home / "cards", "");
  auto done = run_setup(state, logger);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message, "初始化应用目录失败");
  EXPECT_EQ(done.error().cause, "创建目录失败 " + (home / "cards") + ": File exists");

  ASSERT_EQ(::unlink((home / "cards").c_str()), 0);
  testing::write_file(home / "data.db", std::string(1024, 'x'));
  done = run_setup(state, logger);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message, "初始化数据库失败");
  EXPECT_EQ(done.error().cause, "启用 WAL 模式失败: file is not a database");
}

TEST_F(SetupTest, DatabaseFilesArePrivate) {
  for (mode_t mask : {mode_t{022}, mode_t{002}}) {
    testing::TempDataRoot root;
    StateRegistry fresh;
    Logger quiet{[](std::string_view) {}};
    mode_t old = ::umask(mask);
    auto done = run_setup(fresh, quiet);
    ::umask(old);
    ASSERT_TRUE(done.has_value());
    // The connection stays open inside the registry, so -wal and -shm exist.
    for (const char* f : {"data.db", "data.db-wal", "data.db-shm"}) EXPECT_EQ(file_mode(root / f), 0600) << f;
    EXPECT_EQ(file_mode(root.root()), 0700);
  }
}

// Plants `content` at `path` under the data root, folders included.
void plant(const testing::TempDataRoot& home, const std::string& path, std::string_view content = "x") {
  std::filesystem::create_directories(std::filesystem::path(home / path).parent_path());
  testing::write_file(home / path, content);
}

// A kill can leave one temporary file in each folder that a durable write uses. One start removes
// each of them and nothing else: look-alikes, the files they stand beside and other folders stay.
TEST_F(SetupTest, RemovesWhatKilledWritesLeft) {
  const std::string card = "0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f";
  const std::string backup = card + "_20250102_030405.rp-card.json";
  const std::string hex = ".0123456789abcdef.tmp";
  const std::string leftovers[] = {
      "cards/" + card + ".rp-card.tmp",
      "备份/" + backup + hex,
      "i18n/" + hex,
      "assets/" + card + "/metadata.json.tmp",
  };
  const std::string kept[] = {
      "cards/" + card + ".rp-card.json",
      "cards/.rp-card.tmp",                     // no card id
      "cards/a:b.rp-card.tmp",                  // not a card id
      "cards/" + card + ".rp-card.json" + hex,  // a backup's shape, outside 备份
      "备份/" + backup,
      "备份/" + backup + ".tmp",                           // no digits
      "备份/" + backup + ".0123456789ABCDEF.tmp",          // upper-case digits
      "备份/" + card + "_2025_030405.rp-card.json" + hex,  // no stamp
      "i18n/fr.json",
      "i18n/fr" + hex,              // a pack's temporary name has no stem
      "i18n/.0123456789abcde.tmp",  // 15 digits
      "logs/" + hex,
      "exports/" + card + ".rp-card.tmp",
      "assets/" + card + "/metadata.json",
      "assets/" + card + "/player-generated/metadata.json.tmp",
      "assets/metadata.json.tmp",  // a file where card folders are
  };
  for (const auto& path : leftovers) plant(home, path, std::string(4096, 'l'));
  for (const auto& path : kept) plant(home, path);
  ASSERT_TRUE(run_setup(state, logger).has_value());
  for (const auto& path : leftovers) EXPECT_FALSE(exists(home / path)) << path;
  for (const auto& path : kept) EXPECT_EQ(testing::read_file(home / path), "x") << path;
  EXPECT_EQ(testing::read_file(home / "logs/error.log")->find("[WARN]"), std::string::npos);
  EXPECT_EQ(reports, "");
}

TEST_F(SetupTest, ALeftoverThatCannotBeRemovedIsLoggedAndStartGoesOn) {
  const std::string in_the_way = home / "i18n/.0123456789abcdef.tmp";  // a folder, which unlink refuses
  std::filesystem::create_directories(in_the_way);
  ASSERT_TRUE(run_setup(state, logger).has_value());
  EXPECT_TRUE(exists(in_the_way));
  static const std::regex line(R"(\[[-0-9: ]+\] \[WARN\] 清理残留文件失败 (.*): Is a directory\n)");
  const std::string log = testing::read_file(home / "logs/error.log").value_or("");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(log, found, line)) << log;
  EXPECT_EQ(found[1], in_the_way);
  EXPECT_NE(state.try_get<DbState>(), nullptr);
}

TEST(FatalReport, Format) {
  EXPECT_EQ(format_fatal_report("初始化数据库失败", "启用 WAL 模式失败: file is not a database"),
            "初始化数据库失败: \"启用 WAL 模式失败: file is not a database\"\n");
}

// The program itself, started as a user starts it, is tested with the shell (it needs a display).

}  // namespace
}  // namespace velmora
