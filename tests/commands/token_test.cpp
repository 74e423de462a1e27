/*
 * Tests the token usage commands: get_session_token_usage sums one card's input and output tokens,
 * and export_token_csv writes that card's rows as CSV, newest first. write_token_csv quotes a
 * field only when it has to. TokenTest's add inserts raw rows, so tests can store values such as
 * negative counts.
 */
#include "commands/token.h"

#include <gmock/gmock.h>

#include "play_fixture.h"

namespace velmora::testing {
namespace {

constexpr const char* kHeader = "message_id,model_id,input_tokens,output_tokens,created_at\n";

class TokenTest : public PlayTest {
 protected:
  void add(const std::string& values) {
    exec("INSERT INTO token_usage (card_id, message_id, model_id, input_tokens, output_tokens, created_at) VALUES " +
         values);
  }
};

TEST_F(TokenTest, Totals) {
  EXPECT_EQ(text("get_session_token_usage", {{"cardId", kCard}}), R"({"inputTokens":0,"outputTokens":0})");
  // The card-a sums are 10 + -30 = -20 input and 5 + 7 = 12 output; the card-b row is left out.
  add("('card-a', 'm1', 'x', 10, 5, '1'), ('card-a', 'm2', 'x', -30, 7, '2'), ('card-b', 'm3', 'x', 100, 100, '3')");
  EXPECT_EQ(text("get_session_token_usage", {{"cardId", kCard}}), R"({"inputTokens":-20,"outputTokens":12})");
  EXPECT_EQ(text("get_session_token_usage", {{"cardId", "nobody"}}), R"({"inputTokens":0,"outputTokens":0})");
}

TEST_F(TokenTest, CsvIsNewestFirst) {
  EXPECT_EQ(text("export_token_csv", {{"cardId", kCard}}), kHeader);
  // The rows are exported newest first by created_at, with counts written exactly as stored
  // (including -5) and the card-b row left out.
  add("('card-a', 'old', 'm-1', 1, 2, '2026-01-01T00:00:00+00:00'),"
      "('card-a', 'new', 'm-1', 1234567, -5, '2026-01-02T00:00:00.5+00:00'),"
      "('card-b', 'other', 'm-1', 9, 9, '2026-01-03T00:00:00+00:00')");
  EXPECT_EQ(text("export_token_csv", {{"cardId", kCard}}), std::string(kHeader) +
                                                               "new,m-1,1234567,-5,2026-01-02T00:00:00.5+00:00\n"
                                                               "old,m-1,1,2,2026-01-01T00:00:00+00:00\n");
}

// Only a comma, a quote, CR or LF causes quoting, and inner quotes are doubled; a leading "=", an
// empty field and non-ASCII text pass through unchanged, while the id "id,1" is quoted.
TEST(TokenCsv, QuotesOnlyWhatRfc4180Needs) {
  const std::pair<std::string, std::string> cases[] = {
      {"m-1", "m-1"},
      {"m,1", "\"m,1\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"=1+2", "=1+2"},
      {"", ""},
      {"模型", "模型"},
  };
  for (const auto& [model, field] : cases) {
    const std::string csv = write_token_csv({{"id,1", model, 3, 4, "t"}});
    EXPECT_EQ(csv, std::string(kHeader) + "\"id,1\"," + field + ",3,4,t\n") << model;
  }
}

TEST_F(TokenTest, Errors) {
  // A NULL model_id makes reading the row fail, so the whole export comes back as an error.
  add("('card-a', 'm1', NULL, 1, 1, '1')");
  const std::string csv = call("export_token_csv", {{"cardId", kCard}});
  EXPECT_THAT(csv, ::testing::StartsWith("ERR 读取行失败: "));
  exec("DELETE FROM token_usage");
  // The largest int64 plus 1 cannot be summed, and the total is reported as an error rather than a
  // wrapped value.
  add("('card-a', 'm1', 'x', 9223372036854775807, 0, '1'), ('card-a', 'm2', 'x', 1, 0, '2')");
  EXPECT_EQ(call("get_session_token_usage", {{"cardId", kCard}}), "ERR 查询Token用量失败: integer overflow");
}

}  // namespace
}  // namespace velmora::testing
