/*
 * Checks what the bridge table generator produces for the page's TypeScript. Every committed
 * generated file must equal the generator's current text. The generated sources must also contain
 * exact pieces: known command rows, the stream event union, record interfaces, the settings key
 * list and the card's key table. Matching is by substring, so each expected piece fixes spacing
 * and newlines as well as content.
 */
#include "bridge_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "record_types.h"

namespace velmora::tools {
namespace {

// The page types its calls, its events and its records with the generated files; a change to the
// back end's tables that is not carried over to the page fails here.
TEST(BridgeTable, PageCopiesEqualTheBackEndTables) {
  // An empty file list would let the loop below pass without checking anything.
  ASSERT_FALSE(page_generated_files().empty());
  for (const GeneratedFile& file : page_generated_files()) {
    // VELMORA_SOURCE_DIR is a string literal joined to "/" by adjacent-literal concatenation, and
    // each file.path is appended to it under the source root.
    const std::string path = std::string(VELMORA_SOURCE_DIR "/") + std::string(file.path);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The file is read whole in binary mode, so line endings are compared byte for byte.
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(committed, file.text()) << file.path << ": regenerate it: build/dev/tools/velmora-bridge-table .";
  }
}

TEST(BridgeTable, RowsKeepTheBackEndsOrderAndTypes) {
  const std::string text = page_command_table_source();
  // Each argument is written as a [name, kind] pair in the back end's order, and a command without
  // arguments shows an empty list.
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

// Each member kind the records use, as the page reads it: the card's defaulted keys may be left
// out, a read-only record's defaulted keys are always there, optional values are nullable.
TEST(RecordTypes, InterfacesFollowTheKeyTables) {
  const std::string text = page_record_types_source();
  // SETTINGS_KEYS is checked at its first two entries and its last. Its `satisfies readonly (keyof
  // GlobalSettings)[]` clause makes the TypeScript compiler reject any listed name that is not a
  // GlobalSettings key.
  const char* const expected[] = {
      "export interface OutputModule {\n  moduleId: string;\n  title: string;\n  contentTemplate: string;\n"
      "  defaultCollapsed: boolean;\n  maxWords: number;\n  isCustom: boolean;\n  showInSidebar?: boolean;\n}\n",
      "  customVariables?: CustomVariable[];\n  coverImage?: string;\n}\n",
      "  characters: Character[];\n",
      "  provider: string | null;\n}\n",
      "  tokenUsage: TokenUsage | null;\n",
      "  imageGenModels: AiModelConfig[];\n  defaultImageGenModel: string;\n}\n",
      "export type MessageRole = \"user\" | \"assistant\" | \"system\";\n",
      "export type AssetType = \"image\" | \"video\" | \"audio\";\n",
      "  assetType: AssetType;\n",
      "export const SETTINGS_KEYS = [\n  \"models\",\n  \"defaultModelId\",\n",
      "  \"defaultImageGenModel\",\n] as const satisfies readonly (keyof GlobalSettings)[];\n",
  };
  for (const char* piece : expected) EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

TEST(RecordTypes, CardShapeNamesEachKindAndWhatMayBeAbsent) {
  const std::string text = page_record_types_source();
  // A kind is written as a scalar name, as a record name, or as a list of either. Keys the card
  // may leave out carry optional: true.
  const char* const expected[] = {
      "    basePrompt: { kind: { record: \"BasePrompt\" } },\n",
      "    characters: { kind: { list: { record: \"Character\" } } },\n",
      "    recentDialogueSummary: { kind: { list: \"text\" } },\n",
      "    customVariables: { kind: { list: { record: \"CustomVariable\" } }, optional: true },\n",
      "    maxWords: { kind: \"u32\" },\n",
      "    required: { kind: \"bool\" },\n",
      "    multiAnglePortraits: { kind: { list: \"text\" }, optional: true },\n",
  };
  for (const char* piece : expected) EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

}  // namespace
}  // namespace velmora::tools
