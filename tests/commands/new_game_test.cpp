/*
 * Checks that new_game clears one card's chat messages and drops memory tiers according to the
 * reset strategy. Every other card's rows, and the card's own saves and token rows, must stay as
 * they were. An unknown strategy must fail without deleting anything. SetUp seeds two cards with
 * identical rows. The tiers, message_count and saves_and_tokens helpers read those rows back, so
 * each check compares a snapshot taken before an invoke with one taken after it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.h"
#include "db/memory_queries.h"

namespace velmora::testing {
namespace {

// Two cards, each with two messages, one entry per memory tier, a save slot and a token row.
struct NewGame : ChatTest {
  void SetUp() override {
    ChatTest::SetUp();
    add_card("other");
    // Both cards get the same rows, so any deletion that spills over to "other" shows up as a
    // mismatch with its earlier snapshot.
    for (const char* card : {kCard, "other"}) {
      const std::string c = card;
      exec("INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('" + c + "-u', '" + c +
           "', 'user', 'u', '2026-01-01T00:00:00+00:00'), ('" + c + "-a', '" + c +
           "', 'assistant', 'a', '2026-01-01T00:00:01+00:00')");
      with_db([&](sqlite3* conn) {
        for (const char* tier : {"stm", "ltm", "cm"})
          ASSERT_TRUE(db::insert_memory(conn, c, tier, "m", "src").has_value());
        ASSERT_TRUE(db::insert_save(conn, c + "-s", c, "slot", "{}", 2).has_value());
        ASSERT_TRUE(db::insert_token_usage(conn, c, c + "-a", "model", 1, 2).has_value());
      });
    }
  }

  // Lists rows in stm, ltm, cm order, one string per row holding every column, so a kept tier must
  // match exactly; listed.value() assumes the query succeeded.
  std::vector<std::string> tiers(const std::string& card) {
    std::vector<std::string> out;
    with_db([&](sqlite3* conn) {
      for (const char* tier : {"stm", "ltm", "cm"}) {
        const auto listed = db::list_memories_by_type(conn, card, tier);
        for (const db::MemoryRow& row : listed.value())
          out.push_back(fmt::format("{}|{}|{}|{}|{}", tier, row.id, row.content, row.source_info, row.created_at));
      }
    });
    return out;
  }

  std::size_t message_count(const std::string& card) { return rows(card).size(); }
  // SetUp gives each card one save and one token row, so a result of 2 means new_game touched
  // neither table.
  std::size_t saves_and_tokens(const std::string& card) {
    return with_db([&](sqlite3* conn) {
      return db::list_saves_of_card(conn, card).value().size() + db::list_token_usage(conn, card).value().size();
    });
  }
};

TEST_F(NewGame, Strategies) {
  struct Case {
    const char* strategy;
    std::size_t tiers_kept;  // of stm, ltm, cm in that order
  };
  // keepLongTerm runs first, then full runs on the already reset card, so the second pass starts
  // from two memory rows.
  for (const Case c : {Case{"keepLongTerm", 2}, Case{"full", 0}}) {
    const std::vector<std::string> before = tiers(kCard);
    const std::vector<std::string> other = tiers("other");
    const InvokeResult r = app.invoke("new_game", {{"cardId", kCard}, {"resetStrategy", c.strategy}});
    EXPECT_EQ(r.body, "null") << c.strategy;
    EXPECT_EQ(message_count(kCard), 0u);
    const std::vector<std::string> after = tiers(kCard);
    // Expects only the last tiers_kept rows of the before snapshot to remain; with one row per
    // tier, keepLongTerm keeps 2 (ltm and cm) and full keeps 0; the min stops the slice from
    // reaching past the start of before.
    EXPECT_EQ(after, std::vector<std::string>(before.end() - static_cast<long>(std::min(before.size(), c.tiers_kept)),
                                              before.end()))
        << c.strategy;
    EXPECT_EQ(tiers("other"), other);
    EXPECT_EQ(message_count("other"), 2u);
    EXPECT_EQ(saves_and_tokens(kCard), 2u);
  }
  // A card id with no rows still gets a null reply rather than an error.
  EXPECT_EQ(app.invoke("new_game", {{"cardId", "no-such-card"}, {"resetStrategy", "full"}}).body, "null");
}

TEST_F(NewGame, UnknownStrategyDeletesNothing) {
  // Strategy names must match exactly: a wrong case, a different spelling or an empty string is
  // rejected.
  for (const char* strategy : {"Full", "keep_long_term", ""}) {
    const InvokeResult r = app.invoke("new_game", {{"cardId", kCard}, {"resetStrategy", strategy}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, std::string("未知的重置策略: ") + strategy);
  }
  EXPECT_EQ(message_count(kCard), 2u);
  // All three memory rows remain after the rejected calls.
  EXPECT_EQ(tiers(kCard).size(), 3u);
  EXPECT_EQ(saves_and_tokens(kCard), 2u);
}

}  // namespace
}  // namespace velmora::testing
