// The list and reply records: key order, escaping and extreme values.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "models/lists.h"

namespace velmora {
namespace {

constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();

// Each writer must emit keys in the record's declared order, and numbers at the limits of their
// types must come out as exact integers: 4294967295 is the largest u32, 18446744073709551615 the
// largest u64, and the two int64 ends are used below.
TEST(ListRecords, KeyOrderAndExtremes) {
  // The card name mixes a non-ASCII letter, a quote, a backslash, a newline and a slash. The
  // expected text escapes only the quote, the backslash and the newline, and leaves the slash and
  // the letter as raw bytes.
  EXPECT_EQ(
      card_list_items_to_json({{"c1", "名\"\\\n/", "2026-01-01T00:00:00+00:00", 4294967295u}}),
      R"([{"cardId":"c1","cardName":"名\"\\\n/","lastSavedAt":"2026-01-01T00:00:00+00:00","characterCount":4294967295}])");
  // The second entry has an empty timestamp and a zero size, so neither is dropped or turned into
  // null.
  EXPECT_EQ(
      backup_infos_to_json({{"/d/备份/c1_20260101_000000.rp-card.json", "c1", "20260101_000000", 18446744073709551615u},
                            {"/p", "c2", "", 0}}),
      R"([{"filePath":"/d/备份/c1_20260101_000000.rp-card.json","cardId":"c1","timestamp":"20260101_000000",)"
      R"("fileSize":18446744073709551615},{"filePath":"/p","cardId":"c2","timestamp":"","fileSize":0}])");
  // Message counts are signed, so both -3 and the int64 minimum keep their minus sign.
  EXPECT_EQ(save_list_items_to_json({{"s1", "slot", "t", -3}, {"s2", "", "t", kMin64}}),
            R"([{"saveId":"s1","slotName":"slot","savedAt":"t","messageCount":-3},)"
            R"({"saveId":"s2","slotName":"","savedAt":"t","messageCount":-9223372036854775808}])");
  EXPECT_EQ(token_totals_to_json({-1, std::numeric_limits<std::int64_t>::max()}),
            R"({"inputTokens":-1,"outputTokens":9223372036854775807})");
  // A value-initialised totals record writes both keys as 0.
  EXPECT_EQ(token_totals_to_json({}), R"({"inputTokens":0,"outputTokens":0})");
}

TEST(ListRecords, MemoryLists) {
  // Each inner list is positional. Short-term entries are (id, cardId, content, sourceModuleId,
  // createdAt, order), long-term entries are (id, cardId, content, consolidatedFrom, createdAt),
  // and cm entries are (id, cardId, content, promotedFrom, promotedAt).
  MemoryLists memories{
      {{"s1", "c1", "记忆\t1", "", "t1", 0}, {"s2", "c1", "b", "mod", "t2", 1}},
      {{"l1", "c1", "c", {}, "t3"}, {"l2", "c1", "d", {"s1", "s2"}, "t4"}},
      {{"m1", "c1", "e", "", "t5"}},
  };
  // The tab in the first content is written as \t, and an empty consolidatedFrom becomes [] rather
  // than being left out.
  EXPECT_EQ(memory_lists_to_json(memories),
            R"({"stm":[{"id":"s1","cardId":"c1","content":"记忆\t1","sourceModuleId":"","createdAt":"t1","order":0},)"
            R"({"id":"s2","cardId":"c1","content":"b","sourceModuleId":"mod","createdAt":"t2","order":1}],)"
            R"("ltm":[{"id":"l1","cardId":"c1","content":"c","consolidatedFrom":[],"createdAt":"t3"},)"
            R"({"id":"l2","cardId":"c1","content":"d","consolidatedFrom":["s1","s2"],"createdAt":"t4"}],)"
            R"("cm":[{"id":"m1","cardId":"c1","content":"e","promotedFrom":"","promotedAt":"t5"}]})");
  // Empty memory lists still write all three keys, each as [].
  EXPECT_EQ(memory_lists_to_json({}), R"({"stm":[],"ltm":[],"cm":[]})");
}

TEST(ListRecords, EmptyLists) {
  EXPECT_EQ(card_list_items_to_json({}), "[]");
  EXPECT_EQ(backup_infos_to_json({}), "[]");
  EXPECT_EQ(save_list_items_to_json({}), "[]");
}

}  // namespace
}  // namespace velmora
