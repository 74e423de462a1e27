// End to end: the asset and transfer commands through the velmora-invoke program.
#include <gtest/gtest.h>

#include "json/document.h"
#include "services/asset_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "util/base64.h"

namespace velmora {
namespace {

using Json = nlohmann::json;

class AssetsInvoke : public ::testing::Test {
 protected:
  testing::ProcessResult run(const std::string& command, const std::string& args) {
    // Each run keeps its data under this fixture's temporary home.
    return testing::run_process({VELMORA_INVOKE_BINARY, command, args}, {{"XDG_DATA_HOME", home_.path()}});
  }
  // The reply JSON of an "OK {reply}\n" line.
  static Json ok_reply(const testing::ProcessResult& r) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("OK ")) << r.out.substr(0, 200);
    // substr(3) drops the "OK " prefix. A reply that does not parse would be dereferenced here.
    return *json::parse_document(std::string_view(r.out).substr(3));
  }
  // Many commands reply with a JSON string that holds a second JSON document. This parses that
  // inner layer.
  static Json inner(const Json& reply) { return *json::parse_document(reply.get<std::string>()); }

  testing::TempDir home_;
  testing::TempDir files_;
};

TEST_F(AssetsInvoke, LargeVideoTravelsAndRefusalsExitWithErr) {
  std::string card_id = inner(ok_reply(run("create_card", R"({"name":"E2E"})")))["cardId"];
  // The 15 MiB payload, once base64-encoded, is passed through an "@" arguments file rather than
  // on the command line.
  const std::string video = testing::payload(15 * 1024 * 1024, 3);
  const std::string args_file = files_ / "args.json";
  testing::write_file(args_file, json::write_document(Json{{"cardId", card_id},
                                                           {"fileData", util::base64::encode(video)},
                                                           {"fileName", "clip.mp4"},
                                                           {"mimeType", "video/mp4"},
                                                           {"tags", {"e2e"}}}));
  Json asset = inner(ok_reply(run("upload_asset", "@" + args_file)));
  EXPECT_EQ(asset["fileSize"], video.size());

  // list_assets replies with the array itself, not a string-wrapped document.
  Json list = ok_reply(run("list_assets", json::write_document(Json{{"cardId", card_id}})));
  EXPECT_EQ(list, Json::array({asset}));
  Json got =
      inner(ok_reply(run("get_asset", json::write_document(Json{{"cardId", card_id}, {"assetId", asset["assetId"]}}))));
  EXPECT_EQ(got["data"], util::base64::encode(video));

  // export_card replies with the path of the written file as a plain string.
  std::string path =
      ok_reply(run("export_card", json::write_document(Json{{"cardId", card_id}, {"includeHistory", false}})));
  Json imported = inner(ok_reply(run("import_card", json::write_document(Json{{"filePath", path}}))));
  EXPECT_EQ(imported["cardName"], "E2E");
  EXPECT_NE(imported["cardId"], card_id);

  Json doc = *json::parse_document(*testing::read_file(path));
  // An asset entry without fileName is skipped. The import still replies OK, and the skip is
  // reported on stderr.
  doc["assets"] = Json::array({Json{{"assetId", "x"}}});
  const std::string bad_file = files_ / "bad.json";
  testing::write_file(bad_file, json::write_document(doc));
  auto bad = run("import_card", json::write_document(Json{{"filePath", bad_file}}));
  ok_reply(bad);
  EXPECT_EQ(bad.err, "解析素材项失败，跳过: missing field `fileName`\n");

  // A ".." card id is refused with exit status 1 and an "ERR " line on stdout.
  auto refused = run("list_assets", R"({"cardId":".."})");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "ERR 无效的卡片 ID: ..\n");
}

}  // namespace
}  // namespace velmora
