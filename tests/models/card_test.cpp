// RpCard through the text form: reading rules, errors with positions, and the writers.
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
using test::kGoldenSent;

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // Only the first occurrence is replaced; a missing pattern is recorded as a test failure.
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The golden card's members in reverse declared order.
std::string reversed_golden() {
  // Each member value is written by the document writer, so nested objects have byte-ordered keys
  // while top-level keys run in reverse kKeys order. The reader must therefore accept members in
  // any order at every level.
  auto doc = rp_card_to_value(golden_card());
  const auto& keys = json::RecordCodec<RpCard>::kKeys;
  std::string text = "{";
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    // The text is longer than "{" only after the first member, so a comma precedes every member
    // except the first.
    if (text.size() > 1) text += ',';
    // append_json_string quotes and escapes the key before the colon is added.
    json::append_json_string(text, *k);
    text += ':';
    text += json::write_document(doc[std::string(*k)]);
  }
  return text + "}";
}

TEST(Card, ReadsTheSameCard) {
  const std::string rows[] = {
      kGoldenCompact,
      kGoldenPretty,
      kGoldenSent,
      kGoldenPretty + "\n \t\r\n",
      reversed_golden(),
      // Unknown keys, nested and repeated, and a key differing only in case are skipped.
      replaced(kGoldenCompact, "{\"version\"",
               R"({"extra":{"a":[1,{"b":null}],"c":"\ud800"},"CardId":"x","extra":[[[]]],"version")"),
      // Keys are decoded before matching.
      replaced(kGoldenCompact, "\"cardName\"", R"("card\u004eame")"),
  };
  for (const auto& text : rows) {
    auto card = card_records_from_json<RpCard>(text);
    ASSERT_TRUE(card.has_value()) << card.error() << "\n" << text;
    EXPECT_EQ(*card, golden_card());
    EXPECT_EQ(card_records_to_json(*card), kGoldenCompact);
  }
}

TEST(Card, Writers) {
  EXPECT_EQ(card_records_to_json(golden_card()), kGoldenCompact);
  EXPECT_EQ(card_records_to_pretty_json(golden_card()), kGoldenPretty);
  EXPECT_EQ(card_to_pretty_json(golden_card()), kGoldenPretty);
  // The record writer keeps the declared member order, unlike the byte order used by the document
  // writer.
  EXPECT_EQ(card_records_to_json(golden_card().output_format.modules[0]),
            R"({"moduleId":"narrative","title":"正文叙述","contentTemplate":"","defaultCollapsed":false,)"
            R"("maxWords":0,"isCustom":false,"showInSidebar":false})");
  // Written text reads back and writes the same bytes.
  EXPECT_EQ(card_to_pretty_json(card_records_from_json<RpCard>(kGoldenPretty).value()), kGoldenPretty);
  EXPECT_EQ(card_records_to_json(card_records_from_json<RpCard>(kGoldenCompact).value()), kGoldenCompact);
}

TEST(Card, LargeImageTextComesBackUnchanged) {
  RpCard card = golden_card();
  card.cover_image = "data:image/png;base64,";
  // 7919 is odd, so (i * 7919) % 64 visits all 64 alphabet positions every 64 steps. The loop
  // stops once the text, including its 22-byte prefix, reaches 5,000,000 bytes.
  for (std::size_t i = 0; card.cover_image.size() < 5'000'000; ++i)
    card.cover_image += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7919) % 64];
  // A portrait list holds a 1,000,001-byte string next to an empty one, checking long strings
  // inside nested arrays too.
  card.characters[0].multi_angle_portraits = {card.cover_image.substr(0, 1'000'001), ""};
  for (const auto& text : {card_records_to_json(card), card_to_pretty_json(card)}) {
    auto back = card_records_from_json<RpCard>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both multi-megabyte cards.
    EXPECT_TRUE(*back == card);
  }
}

TEST(Card, Errors) {
  // Column numbers count bytes, so n is the column of the compact text's closing brace and `open`
  // lacks only that brace.
  const auto n = kGoldenCompact.size();
  const std::string open = kGoldenCompact.substr(0, n - 1);
  // A missing field is reported at the object's closing brace. Removing the 27 bytes of
  // `,"recentDialogueSummary":[]` moves that brace to n-27. In `{"cardName":"中"}` the 3-byte
  // character puts the brace at 18, and a trailing newline does not change it.
  const std::pair<std::string, std::string> rows[] = {
      {"{}", "missing field `version` at line 1 column 2"},
      {replaced(kGoldenCompact, "\"cardId\"", "\"CardId\""),
       "missing field `cardId` at line 1 column " + std::to_string(n)},
      {replaced(kGoldenCompact, ",\"recentDialogueSummary\":[]", ""),
       "missing field `recentDialogueSummary` at line 1 column " + std::to_string(n - 27)},
      {"{\"cardName\":\"中\"}", "missing field `version` at line 1 column 18"},
      {"{\"cardName\":\"中\"}\n", "missing field `version` at line 1 column 18"},
      {open + R"(,"cardId":"c-1"})", "duplicate field `cardId` at line 1 column " + std::to_string(n + 8)},
      {open + R"(,"cardName" : })", "duplicate field `cardName` at line 1 column " + std::to_string(n + 10)},
      {R"({"worldBooks":"x"})", R"(invalid type: string "x", expected a sequence at line 1 column 17)"},
      {R"({"coverImage":null})", "invalid type: null, expected a string at line 1 column 18"},
      {R"({"characters":null})", "invalid type: null, expected a sequence at line 1 column 18"},
      {R"({"customVariables":null})", "invalid type: null, expected a sequence at line 1 column 23"},
      {R"({"basePrompt":"x"})", R"(invalid type: string "x", expected struct BasePrompt at line 1 column 17)"},
      {R"({"customUi":[]})", "invalid length 0, expected struct CustomUI with 3 elements at line 1 column 14"},
      {R"({"basePrompt":{"blocks":[{"order":-0}]}})",
       "invalid type: floating point `-0.0`, expected u32 at line 1 column 36"},
      {R"({"characters":[["id","n","p","a","r"]]})",
       "invalid length 5, expected struct Character with 8 elements at line 1 column 37"},
      {R"({"characters":[{"characterId":"x","portrait":null}]})",
       "invalid type: null, expected a string at line 1 column 49"},
      {R"({"outputFormat":{"modules":[{"showInSidebar":null}]}})",
       "invalid type: null, expected a boolean at line 1 column 49"},
      {R"({"settings":{"contextHistoryRounds":1.5}})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 39"},
      {R"({"playerCustomFields":[{"required":"yes"}]})",
       R"(invalid type: string "yes", expected a boolean at line 1 column 40)"},
      {R"({"cardName":"x",)", "EOF while parsing a value at line 1 column 16"},
      {R"({"cardName":"x")", "EOF while parsing an object at line 1 column 15"},
      {R"({"characters":[],})", "trailing comma at line 1 column 18"},
      {"\xEF\xBB\xBF" + kGoldenCompact, "expected value at line 1 column 1"},
      {kGoldenCompact + "x", "trailing characters at line 1 column " + std::to_string(n + 1)},
      {R"("card")", R"(invalid type: string "card", expected struct RpCard at line 1 column 6)"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [text, message] : rows) {
    auto card = card_records_from_json<RpCard>(text);
    ASSERT_FALSE(card.has_value()) << text;
    EXPECT_EQ(card.error(), message) << text;
  }
  // Read alone, the same block reports column 11 instead of 36, because positions count from the
  // start of the text given.
  EXPECT_EQ(card_records_from_json<PromptBlock>(R"({"order":-0})").error(),
            "invalid type: floating point `-0.0`, expected u32 at line 1 column 11");
  EXPECT_EQ(card_records_from_json<Character>(R"(["id","n","p","a","r"])").error(),
            "invalid length 5, expected struct Character with 8 elements at line 1 column 22");
}

}  // namespace
}  // namespace velmora
