// velmora-invoke running the play commands that need no provider, as a developer would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora::tools {
namespace {

// Writes `args` to a file in a private TempDir and runs the tool with the @file form, with
// XDG_DATA_HOME set to `home`. The TempDir is removed on return, after the child has ended.
testing::ProcessResult invoke(const testing::TempDataRoot& home, const std::string& command,
                              const nlohmann::json& args) {
  testing::TempDir dir;
  testing::write_file(dir / "args.json", args.dump());
  return testing::run_process({VELMORA_INVOKE_BINARY, command, "@" + (dir / "args.json")},
                              {{"XDG_DATA_HOME", home.home()}});
}

TEST(InvokePlay, WorldBookTriggerOnUnicodeText) {
  testing::TempDataRoot home;
  const auto r = invoke(
      home, "test_world_book_trigger",
      {{"testText", "大龙"}, {"keywordsJson", "[]"}, {"mode", "or"}, {"regexEnabled", true}, {"regexPattern", "\\w"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK true\n");
  EXPECT_EQ(r.err, "");
}

TEST(InvokePlay, RefusedKeyIsNeverPrinted) {
  testing::TempDataRoot home;
  // The CR LF pair makes the key an invalid header value. The call therefore fails with that text
  // rather than a connection error to port 1, and the message must not include the key.
  const std::string key = "sk-invoke-secret\r\nX: 1";
  const auto r =
      invoke(home, "test_api_connection", {{"apiKey", key}, {"baseUrl", "http://127.0.0.1:1"}, {"modelName", "m"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ERR 网络请求失败: invalid header value\n");
  EXPECT_EQ((r.out + r.err).find("sk-invoke-secret"), std::string::npos);
}

}  // namespace
}  // namespace velmora::tools
