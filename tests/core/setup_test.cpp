#include "core/setup.h"

#include <sys/stat.h>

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

TEST(FatalReport, Format) {
  EXPECT_EQ(format_fatal_report("初始化数据库失败", "启用 WAL 模式失败: file is not a database"),
            "初始化数据库失败: \"启用 WAL 模式失败: file is not a database\"\n");
}

// The program itself, as a user starts it.
TEST(Program, SubprocessRuns) {
  struct Case {
    const char* name;
    void (*prepare)(const testing::TempDataRoot&);
    int status;
    std::string err;  // a regex
  };
  const Case cases[] = {
      {"fresh", [](const testing::TempDataRoot&) {}, 0, "velmora: set-up done.*\n"},
      {"cards is a file",
       [](const testing::TempDataRoot& h) {
         ::mkdir(h.root().c_str(), 0700);
         testing::write_file(h / "cards", "");
       },
       101, "初始化应用目录失败: \"创建目录失败 .*/Velmora/cards: File exists\"\n"},
      {"junk data.db",
       [](const testing::TempDataRoot& h) {
         ::mkdir(h.root().c_str(), 0700);
         testing::write_file(h / "data.db", std::string(2048, 'j'));
       },
       101, "初始化数据库失败: \"启用 WAL 模式失败: file is not a database\"\n"},
  };
  for (const auto& c : cases) {
    testing::TempDataRoot home;
    c.prepare(home);
    auto result = testing::run_process({VELMORA_BINARY}, {{"XDG_DATA_HOME", home.home()}});
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err))) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    if (c.status == 0) {
      static const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] 日志系统已初始化\n)");
      auto log = testing::read_file(home / "logs/error.log").value_or("");
      EXPECT_TRUE(std::regex_match(log, line)) << log;
      EXPECT_EQ(file_mode(home / "data.db"), 0600);
    }
  }
}

TEST(Program, RunsWithErrorLogThatIsAFolder) {
  testing::TempDataRoot home;
  ASSERT_EQ(::mkdir(home.root().c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home / "logs").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home / "logs/error.log").c_str(), 0700), 0);
  auto result = testing::run_process({VELMORA_BINARY}, {{"XDG_DATA_HOME", home.home()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.starts_with("[Logger] 打开日志文件失败: Is a directory\n")) << result.err;
}

}  // namespace
}  // namespace velmora
