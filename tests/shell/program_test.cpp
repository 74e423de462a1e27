// The program as a user starts it: every fatal start-up path ends with status 101 and one report.
#include <regex>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

std::map<std::string, std::optional<std::string>> environment(const testing::TempDataRoot& home) {
  return {{"XDG_DATA_HOME", home.home()},
          {"XDG_CACHE_HOME", home.home() + "/cache"},
          {"XDG_CONFIG_HOME", home.home() + "/config"},
          {"GSETTINGS_BACKEND", "memory"}};
}

TEST(Program, StopsWithoutADisplay) {
  testing::TempDataRoot home;
  auto env = environment(home);
  env["DISPLAY"] = std::nullopt;
  env["WAYLAND_DISPLAY"] = std::nullopt;
  auto result = testing::run_process({VELMORA_BINARY}, env);
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(result.err, "running the application failed: \"cannot open display\"\n");
  EXPECT_EQ(result.out, "");
}

// Under a display the window exists first; set-up then stops with its own step's message.
TEST(ProgramUnderDisplay, SetupStopsWithItsMessage) {
  struct Case {
    const char* name;
    void (*prepare)(const testing::TempDataRoot&);
    std::string report;  // a regex for the one report line
  };
  const Case cases[] = {
      {"cards is a file",
       [](const testing::TempDataRoot& h) {
         ::mkdir(h.root().c_str(), 0700);
         testing::write_file(h / "cards", "");
       },
       "初始化应用目录失败: \"创建目录失败 .*/Velmora/cards: File exists\"\n"},
      {"junk data.db",
       [](const testing::TempDataRoot& h) {
         ::mkdir(h.root().c_str(), 0700);
         testing::write_file(h / "data.db", std::string(2048, 'j'));
       },
       "初始化数据库失败: \"启用 WAL 模式失败: file is not a database\"\n"},
  };
  for (const auto& c : cases) {
    testing::TempDataRoot home;
    c.prepare(home);
    auto result =
        testing::run_process({XVFB_RUN, "-a", "-s", "-screen 0 1920x1080x24", VELMORA_BINARY}, environment(home));
    EXPECT_EQ(result.status, 101) << c.name;
    // The web process may add its own diagnostics; the report is one whole line among them.
    std::smatch m;
    EXPECT_TRUE(std::regex_search(result.err, m, std::regex("(^|\n)" + c.report))) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find("running the application failed"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace velmora
