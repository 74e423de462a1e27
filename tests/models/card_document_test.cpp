// RpCard through the document form: byte-order visiting, last-wins, the array form, key order of
// the converted card, and the builder agreeing with the text reader.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "models/card_records.h"
#include "models/golden_card.h"

namespace velmora {
namespace {

using test::golden_card;
using test::kGoldenCompact;
using test::kGoldenPretty;

// Reads a card in two steps: text to document, then document to card. A failure in the first step
// carries a "parse: " prefix. Messages from the second step carry no line or column.
std::expected<RpCard, std::string> via_document(std::string_view text) {
  auto doc = json::parse_document(text);
  if (!doc) return std::unexpected("parse: " + doc.error());
  return card_records_from_value<RpCard>(std::move(*doc));
}

TEST(CardDocument, ReadsTheSameCardAsText) {
  // kGoldenSent lacks customVariables, coverImage and the character's portrait keys, yet all three
  // texts must give the golden card. So the document path fills the same defaults as the text
  // reader.
  for (const auto& text : {kGoldenCompact, kGoldenPretty, test::kGoldenSent}) {
    auto card = via_document(text);
    ASSERT_TRUE(card.has_value()) << card.error();
    EXPECT_EQ(*card, golden_card());
  }
  // A repeated key: the document keeps the last value, the text reader refuses it.
  std::string repeated = kGoldenCompact.substr(0, kGoldenCompact.size() - 1) + R"(,"cardName":"B"})";
  // The repeated text ends with `,"cardName":"B"}` in place of the compact text's closing brace.
  EXPECT_EQ(via_document(repeated).value().card_name, "B");
  // The column is counted in bytes and points at the repeated key's closing quote. The kept prefix
  // is size-1 bytes, the comma is at size, and `"cardName"` spans size+1 to size+10.
  EXPECT_EQ(card_records_from_json<RpCard>(repeated).error(),
            "duplicate field `cardName` at line 1 column " + std::to_string(kGoldenCompact.size() + 10));
}

TEST(CardDocument, Errors) {
  // A document object is visited in the byte order of its keys, not text order. So in
  // `{"version":1,"cardId":2}` the error names cardId's `2`, and in the character row avatar's `2`
  // is reported before name's `1`.
  const std::pair<std::string, std::string> rows[] = {
      {R"({"version":1,"cardId":2})", "invalid type: integer `2`, expected a string"},
      {R"({"worldBooks":"x"})", R"(invalid type: string "x", expected a sequence)"},
      {R"({"characters":[{"name":1,"avatar":2}]})", "invalid type: integer `2`, expected a string"},
      {R"({"characters":[{"name":"n"}]})", "missing field `characterId`"},
      {R"({"coverImage":null})", "invalid type: null, expected a string"},
      {R"({"settings":{"contextHistoryRounds":-1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"outputFormat":{"modules":[{"maxWords":5.0}]}})", "invalid type: floating point `5.0`, expected u32"},
      {R"({"basePrompt":[]})", "invalid length 0, expected struct BasePrompt with 1 element"},
      {R"({"basePrompt":[[],1]})", "invalid length 2, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct RpCard"},
      {"true", "invalid type: boolean `true`, expected struct RpCard"},
      {"5", "invalid type: integer `5`, expected struct RpCard"},
  };
  // Every row must fail with exactly its message, with no position appended.
  for (const auto& [text, message] : rows) {
    auto card = via_document(text);
    ASSERT_FALSE(card.has_value()) << text;
    EXPECT_EQ(card.error(), message) << text;
  }
  // The converted card is edited as a document, so this checks required keys on a value built in
  // code rather than parsed from text.
  auto without_card_id = rp_card_to_value(golden_card());
  without_card_id.erase("cardId");
  EXPECT_EQ(card_records_from_value<RpCard>(std::move(without_card_id)).error(), "missing field `cardId`");
}

TEST(CardDocument, ArrayForm) {
  // Builds the card's values as an array in kKeys order, cut to `count`, and pads with "" once
  // `count` passes the number of keys.
  auto values = [](std::size_t count) {
    auto object = rp_card_to_value(golden_card());
    nlohmann::json array = nlohmann::json::array();
    // The loop walks every key but stops pushing when the array reaches `count`, so values(15)
    // holds only the first 15 values.
    for (auto key : json::RecordCodec<RpCard>::kKeys)
      if (array.size() < count) array.push_back(object[std::string(key)]);
    while (array.size() < count) array.push_back("");
    return array;
  };
  // With 15 or 16 elements the trailing members are absent, and the card read must still equal the
  // golden card.
  for (std::size_t count : {15, 16, 17})
    EXPECT_EQ(card_records_from_value<RpCard>(values(count)).value(), golden_card());
  // 14 elements is too short; the message still names all 17 elements of the struct.
  EXPECT_EQ(card_records_from_value<RpCard>(values(14)).error(),
            "invalid length 14, expected struct RpCard with 17 elements");
  // The 18th element is the "" padding beyond the last key, so one element too many is refused.
  EXPECT_EQ(card_records_from_value<RpCard>(values(18)).error(), "invalid length 18, expected fewer elements in array");
  // card_records_from_value_array takes the array form directly and accepts the shorter 16-element
  // array.
  EXPECT_EQ(card_records_from_value_array<RpCard>(values(16)).value(), golden_card());
}

TEST(CardDocument, ToValue) {
  auto doc = rp_card_to_value(golden_card());
  // The u32 setting must come out as an unsigned number, not a signed one.
  EXPECT_EQ(doc["settings"]["contextHistoryRounds"].type(), nlohmann::json::value_t::number_unsigned);
  // An added "assets" key sorts first, showing that iteration follows the byte order of keys
  // rather than insertion order.
  doc["assets"] = nlohmann::json::array();
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  const std::vector<std::string> want = {
      "assets",       "basePrompt",     "cardId",       "cardName",           "characters",
      "coverImage",   "createdAt",      "customUi",     "customVariables",    "lastSavedAt",
      "memorySystem", "openingMessage", "outputFormat", "playerCustomFields", "recentDialogueSummary",
      "settings",     "version",        "worldBooks"};
  EXPECT_EQ(keys, want);
  // "assets" is not a card member, so it is removed before writing and converting back.
  doc.erase("assets");

  // The pretty document writer uses two-space indents and sorted keys. basePrompt therefore comes
  // first and worldBooks last, and CJK text is written unescaped.
  std::string pretty = json::write_document_pretty(doc);
  EXPECT_TRUE(pretty.starts_with("{\n  \"basePrompt\": {\n    \"blocks\": [\n      {\n        \"blockId\": \"b1\","));
  EXPECT_TRUE(
      pretty.ends_with("\"worldBooks\": [\n    {\n      \"content\": \"内容\",\n      \"enabled\": true,\n"
                       "      \"keywords\": [\n        \"港口\",\n        \"雾\"\n      ],\n"
                       "      \"mode\": \"or\",\n      \"priority\": 50,\n      \"regexEnabled\": false,\n"
                       "      \"regexPattern\": \"\",\n      \"triggerAreas\": [\n        \"user\",\n"
                       "        \"ai\"\n      ],\n      \"worldBookId\": \"w1\"\n    }\n  ]\n}"));
  EXPECT_NE(pretty.find("\"recentDialogueSummary\": [],"), std::string::npos);
  // The sorted document still converts back to exactly the golden card.
  EXPECT_EQ(card_records_from_value<RpCard>(std::move(doc)).value(), golden_card());
  // One output module converted and written compactly has its keys in byte order. Card.Writers
  // shows the declared order for the same module.
  EXPECT_EQ(json::write_document(card_records_to_value(golden_card().output_format.modules[0])),
            R"({"contentTemplate":"","defaultCollapsed":false,"isCustom":false,"maxWords":0,"moduleId":"narrative",)"
            R"("showInSidebar":false,"title":"正文叙述"})");
}

// Every cut of a card text fails alike in the builder and the text reader.
TEST(CardDocument, BuilderMessagesMatchTheTextReader) {
  for (const auto& full : {kGoldenCompact, kGoldenPretty}) {
    // n runs from 0, the empty input, to one byte short of the full text, so every prefix is
    // truncated and must fail.
    for (std::size_t n = 0; n < full.size(); ++n) {
      std::string_view cut(full.data(), n);
      auto doc = json::parse_document(cut);
      auto card = card_records_from_json<RpCard>(cut);
      ASSERT_FALSE(doc.has_value());
      ASSERT_FALSE(card.has_value());
      // Both readers must give the same message, including line and column, for each cut.
      EXPECT_EQ(doc.error(), card.error()) << n;
    }
  }
  // The builder builds everything; the text reader only checks the syntax of what a card drops.
  std::string dropped = R"({"x":1e400,)" + kGoldenCompact.substr(1);
  // The text reader accepts the unknown key "x" even though its number overflows, because it only
  // checks the syntax of a value it skips.
  EXPECT_TRUE(card_records_from_json<RpCard>(dropped).has_value());
  // The builder converts every number. Column 10 is the last digit of `1e400`, counting `{` as
  // column 1.
  EXPECT_EQ(json::parse_document(dropped).error(), "number out of range at line 1 column 10");
}

}  // namespace
}  // namespace velmora
