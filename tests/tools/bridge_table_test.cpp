#include "bridge_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace velmora::tools {
namespace {

// The page types every call with the generated table; a change to the back end's table that is
// not carried over to the page fails here.
TEST(BridgeTable, PageCopyEqualsTheBackEndTable) {
  const char* path = VELMORA_SOURCE_DIR "/ui/src/bridge/commands.gen.ts";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string committed((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(committed, page_command_table_source())
      << "regenerate it: build/test/tools/velmora-bridge-table > ui/src/bridge/commands.gen.ts";
}

TEST(BridgeTable, RowsKeepTheBackEndsOrderAndTypes) {
  const std::string text = page_command_table_source();
  EXPECT_NE(text.find("  get_chat_history: { args: [[\"cardId\", \"text\"], [\"limit\", \"integer\"], "
                      "[\"offset\", \"integer\"]], reply: \"text\" },\n"),
            std::string::npos);
  EXPECT_NE(text.find("  list_cards: { args: [], reply: \"list\" },\n"), std::string::npos);
  EXPECT_NE(text.find("[\"tags\", \"textList\"]"), std::string::npos);
}

TEST(BridgeTable, StreamEventTypeFollowsTheRecordsInWrittenOrder) {
  const std::string text = page_command_table_source();
  EXPECT_NE(text.find("export type ChatStreamEvent =\n"
                      "  | { type: \"delta\"; content: string }\n"
                      "  | { type: \"done\"; full_content: string; input_tokens: number; output_tokens: number }\n"
                      "  | { type: \"error\"; message: string };\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velmora::tools
