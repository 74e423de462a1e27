/*
 * Covers save_game, list_saves, load_game and delete_save through the bridge. Slots are listed
 * newest first, each with the message count taken when it was saved. Snapshots come back
 * unchanged, deletion removes a single slot, and failed calls leave the saves table empty.
 * SaveTest wraps the save and list calls in the fixture's text helper, so any error reply fails
 * the test.
 */
#include "commands/save.h"

#include <gmock/gmock.h>

#include "play_fixture.h"

namespace velmora::testing {
namespace {

using ::testing::ElementsAre;
using Json = nlohmann::json;

class SaveTest : public PlayTest {
 protected:
  std::string save(const std::string& card, const std::string& slot, const std::string& snapshot) {
    return text("save_game", {{"cardId", card}, {"slotName", slot}, {"snapshotJson", snapshot}});
  }
  Json list(const std::string& card) { return Json::parse(text("list_saves", {{"cardId", card}})); }
};

// Two saves under the same slot name make two separate rows; the message inserted between them
// gives the second save a count of 1.
TEST_F(SaveTest, SlotsAreNewestFirstWithFrozenCounts) {
  const std::string first = save(kCard, "slot", "{}");
  exec(
      "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES "
      "('m1', 'card-a', 'user', 'hi', '2026-01-01T00:00:00+00:00')");
  const std::string second = save(kCard, "slot", "{}");
  save(kOtherCard, "other", "{}");
  EXPECT_NE(first, second);
  // Thirty-six characters is the length of a hyphenated UUID string, the same form the regex below
  // matches.
  EXPECT_EQ(second.size(), 36u);

  const Json slots = list(kCard);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0]["saveId"], second);
  EXPECT_EQ(slots[0]["messageCount"], 1);
  EXPECT_EQ(slots[1]["saveId"], first);
  EXPECT_EQ(slots[1]["messageCount"], 0);
  const std::string raw = text("list_saves", {{"cardId", kOtherCard}});
  EXPECT_THAT(raw, ::testing::MatchesRegex(R"(\[\{"saveId":"[0-9a-f-]{36}","slotName":"other","savedAt":"[^"]+",)"
                                           R"("messageCount":0\}\])"));
  EXPECT_EQ(text("list_saves", {{"cardId", "nobody"}}), "[]");

  exec(
      "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES "
      "('m2', 'card-a', 'user', 'again', '2026-01-01T00:00:01+00:00')");
  // A message added after the save leaves the listed count at 1, so counts are stored and not
  // recomputed on listing.
  EXPECT_EQ(list(kCard)[0]["messageCount"], 1);
  // The comparison saved_at = '' gives 0, which shows a timestamp was written; player_fields is
  // left NULL.
  EXPECT_THAT(rows("SELECT card_id, slot_name, message_count, snapshot_data, player_fields, saved_at = '' "
                   "FROM saves WHERE save_id = '" +
                   first + "'"),
              ElementsAre("card-a|slot|0|{}|NULL|0"));
}

TEST_F(SaveTest, SnapshotsComeBackByteForByte) {
  // Covers an empty snapshot, text that is not JSON, an embedded NUL byte kept by the explicit
  // length, and leading or trailing whitespace; load_game ignores the cardId argument.
  const std::string snapshots[] = {"", "not json {", std::string("{\"a\":\"\0龙\"}", 11), " [1, 2]\n"};
  for (const std::string& snapshot : snapshots) {
    const std::string id = save(kCard, "", snapshot);
    EXPECT_EQ(text("load_game", {{"saveId", id}, {"cardId", "ignored"}}), snapshot);
  }
}

TEST_F(SaveTest, DeleteRemovesOnlyTheSlot) {
  const std::string id = save(kCard, "a", "x");
  const std::string kept = save(kCard, "b", "y");
  EXPECT_EQ(call("delete_save", {{"saveId", id}}), "null");
  EXPECT_EQ(call("delete_save", {{"saveId", "unknown"}}), "null");
  EXPECT_EQ(call("load_game", {{"saveId", id}}), "ERR 存档 " + id + " 不存在");
  EXPECT_EQ(text("load_game", {{"saveId", kept}}), "y");
  // Once the card row is gone, list_saves for that card returns an empty array.
  exec("DELETE FROM cards WHERE card_id = 'card-a'");
  EXPECT_EQ(text("list_saves", {{"cardId", kCard}}), "[]");
}

TEST_F(SaveTest, Errors) {
  // Saving for an unknown card fails on the foreign key, and the check below confirms that no row
  // was left behind.
  EXPECT_EQ(call("save_game", {{"cardId", "nobody"}, {"slotName", "s"}, {"snapshotJson", "{}"}}),
            "ERR 插入存档失败: FOREIGN KEY constraint failed");
  EXPECT_EQ(call("load_game", {{"saveId", "missing"}}), "ERR 存档 missing 不存在");
  EXPECT_TRUE(rows("SELECT * FROM saves").empty());
}

}  // namespace
}  // namespace velmora::testing
