/*
 * Tests KeptTexts, which keeps one text per known slot ("drafts" and "creator") together with the
 * version string the page sent with it. put answers kept, dropped or refused, and versions_json
 * reports every slot's current version as a JSON object, which keep_take_script wraps into a page
 * script.
 */
#include "shell/kept_texts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/page_calls.h"

namespace velmora::shell {
namespace {

using Put = KeptTexts::Put;

TEST(KeptTexts, HoldsEachSlotsNewestVersion) {
  KeptTexts kept;
  EXPECT_TRUE(kept.empty());
  // Even an empty store lists both slots, each with an empty version, so the JSON always has both
  // keys.
  EXPECT_EQ(nlohmann::json::parse(kept.versions_json()), (nlohmann::json{{"drafts", ""}, {"creator", ""}}));
  EXPECT_EQ(kept.put("drafts", "a.1", std::string(R"({"c1":"还没发"})")), Put::kept);
  EXPECT_EQ(kept.put("creator", "a.2", std::string("c2\n{}")), Put::kept);
  // A later put to the same slot replaces both the text and the version; only the a.3 text is
  // left.
  EXPECT_EQ(kept.put("drafts", "a.3", std::string(R"({"c1":"还没发出"})")), Put::kept);
  EXPECT_EQ(kept.text("drafts"), R"({"c1":"还没发出"})");
  EXPECT_EQ(nlohmann::json::parse(kept.versions_json()), (nlohmann::json{{"drafts", "a.3"}, {"creator", "a.2"}}));
  // Saved or discarded: the page says the slot is empty.
  EXPECT_EQ(kept.put("creator", "", std::nullopt), Put::dropped);
  EXPECT_EQ(kept.text("creator"), "");
  // A nullopt text with an empty version clears that slot's version as well as its text, and
  // leaves the other slot untouched.
  EXPECT_EQ(nlohmann::json::parse(kept.versions_json()), (nlohmann::json{{"drafts", "a.3"}, {"creator", ""}}));
}

TEST(KeptTexts, RefusesWhatIsNotASlotOrTooLarge) {
  KeptTexts kept;
  // A slot name outside the two known ones, including the empty name, is refused and stores
  // nothing.
  EXPECT_EQ(kept.put("settings", "v", std::string("x")), Put::refused);
  EXPECT_EQ(kept.put("", "v", std::string("x")), Put::refused);
  EXPECT_TRUE(kept.empty());

  EXPECT_EQ(kept.put("drafts", "v1", std::string("small")), Put::kept);
  // One byte over kDraftsMaxBytes is refused, yet the slot then holds an empty text under the new
  // version.
  EXPECT_EQ(kept.put("drafts", "v2", std::string(KeptTexts::kDraftsMaxBytes + 1, 'x')), Put::refused);
  // Empty under the refused version: the page does not send the same text again.
  EXPECT_EQ(kept.text("drafts"), "");
  EXPECT_EQ(nlohmann::json::parse(kept.versions_json())["drafts"], "v2");
  // A creator text of exactly kCreatorMaxBytes is kept, so the limit is inclusive, and each slot
  // has its own limit.
  EXPECT_EQ(kept.put("creator", "v3", std::string(KeptTexts::kCreatorMaxBytes, 'x')), Put::kept);
}

TEST(KeptTexts, TheTakeScriptCarriesTheVersions) {
  KeptTexts kept;
  kept.put("drafts", "b\"1", std::string("{}"));
  // The quote inside the version comes out JSON-escaped, and the keys appear in alphabetical
  // order.
  EXPECT_EQ(keep_take_script(kept.versions_json()),
            R"(window.__VELMORA_SHELL_CALLS__?.take({"creator":"","drafts":"b\"1"}) ?? null;)");
}

}  // namespace
}  // namespace velmora::shell
