/*
 * Tests card backups through the CardLibrary fixture, whose clock starts at kT0. Each save writes
 * a backup named with the card id and a UTC stamp, then rotation keeps the three greatest names.
 * Listing, restore and deletion are checked, including planted names, a planted folder and
 * temporary leftovers. Failed restores must leave both the card file and the index rows unchanged.
 */
#include <sys/stat.h>

#include <filesystem>

#include "card_library.h"
#include "models/card_records.h"
#include "services/card_backups.h"
#include "support/silent_fifo.h"
#include "util/clock.h"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Matches the backup naming used by the service, for example id_20250102_030405.rp-card.json.
std::string stamp_name(const std::string& id, std::int64_t t) {
  return id + "_" + services::backup_stamp(t) + ".rp-card.json";
}

class Backups : public CardLibrary {
 protected:
  Backups() : card_(create("备份卡")), id_(card_.card_id) {}

  // Saves at the clock's current time, then moves the clock by `step` seconds.
  void save_and_step(std::int64_t step = 1) {
    save(card_);
    clock_.advance(step);
  }
  // Returned in ascending order, so the list can be compared directly with backup_names.
  std::vector<std::string> stamped(std::initializer_list<std::int64_t> times) const {
    std::vector<std::string> out;
    for (auto t : times) out.push_back(stamp_name(id_, t));
    std::sort(out.begin(), out.end());
    return out;
  }
  // list_backups replies with a JSON string that holds the array, so the array is parsed out of
  // it.
  Json listed() {
    Json reply = ok("list_backups", {{"cardId", id_}});
    EXPECT_TRUE(reply.is_string());
    return Json::parse(reply.get<std::string>());
  }

  RpCard card_;
  std::string id_;
};

TEST_F(Backups, StampsAreUtcEvenUnderALocalZone) {
  EXPECT_EQ(services::backup_stamp(kT0), "20250102_030405");
  save_and_step();
  EXPECT_EQ(backup_names(id_), std::vector<std::string>{id_ + "_20250102_030405.rp-card.json"});
}

TEST_F(Backups, RotationKeepsTheThreeGreatestNames) {
  // Saves at kT0 through kT0+3. The kT0 backup has the smallest name and is removed.
  for (int i = 0; i < 4; ++i) save_and_step();
  EXPECT_EQ(backup_names(id_), stamped({kT0 + 1, kT0 + 2, kT0 + 3}));
  // The newest backup holds exactly the bytes now in the card file.
  EXPECT_EQ(read_file(backup_dir() + "/" + stamp_name(id_, kT0 + 3)), read_file(card_path(id_)));
}

TEST_F(Backups, TwoSavesInOneSecondLeaveOneFile) {
  // Both saves fall in the same second, so the second one replaces the same file.
  save_and_step(0);
  card_.card_name = "second";
  save_and_step(0);
  auto names = backup_names(id_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(read_file(backup_dir() + "/" + names[0]), read_file(card_path(id_)));
}

TEST_F(Backups, APlantedWordSortsFirstAndStays) {
  // "word" sorts after every digit stamp, so it counts as one of the three greatest and survives,
  // leaving room for only two stamps. The timestamp is the text between the id and the suffix, and
  // fileSize 7 is the length of "planted".
  write_file(backup_dir() + "/" + id_ + "_word.rp-card.json", "planted");
  for (int i = 0; i < 4; ++i) save_and_step();
  auto expected = stamped({kT0 + 2, kT0 + 3});
  expected.push_back(id_ + "_word.rp-card.json");
  EXPECT_EQ(backup_names(id_), expected);
  Json list = listed();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["timestamp"], "word");
  EXPECT_EQ(list[0]["fileSize"], 7);
  EXPECT_EQ(list[1]["timestamp"], services::backup_stamp(kT0 + 3));
}

// Set back one hour, the new backup's name sorts smallest, so rotation removes the backup that was
// just written.
TEST_F(Backups, AfterTheClockIsSetBackTheNewBackupRemovesItself) {
  for (int i = 0; i < 3; ++i) save_and_step();
  clock_.set(kT0 - 3600);
  save_and_step();
  EXPECT_EQ(backup_names(id_), stamped({kT0, kT0 + 1, kT0 + 2}));
}

TEST_F(Backups, APlantedFolderIsListedAndSurvivesRotation) {
  // Sorts below every stamp, so each rotation tries to remove it; unlink cannot remove a folder.
  std::string folder = backup_dir() + "/" + id_ + "_00000000_000000.rp-card.json";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  // Four saves keep three stamps, and the folder survives as a fourth entry. It is listed last,
  // with the size lstat reports for it.
  for (int i = 0; i < 4; ++i) save_and_step();
  EXPECT_TRUE(exists(folder));
  Json list = listed();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3]["filePath"], folder);
  EXPECT_EQ(list[3]["timestamp"], "00000000_000000");
  EXPECT_EQ(list[3]["fileSize"], st.st_size);
  EXPECT_EQ(list[0]["timestamp"], services::backup_stamp(kT0 + 3));
}

// A .tmp leftover is neither listed nor rotated, but delete_card removes it along with the
// backups.
TEST_F(Backups, TemporaryLeftoversAreIgnoredButDeleted) {
  std::string leftover = backup_dir() + "/" + stamp_name(id_, kT0 + 50) + ".tmp";
  write_file(leftover, "partial");
  for (int i = 0; i < 3; ++i) save_and_step();
  EXPECT_EQ(listed().size(), 3u);
  EXPECT_TRUE(exists(leftover));
  ok("delete_card", {{"cardId", id_}});
  EXPECT_FALSE(exists(leftover));
  EXPECT_TRUE(backup_names(id_).empty());
}

TEST_F(Backups, ListingWithoutBackupsIsAnEmptyArrayString) {
  EXPECT_EQ(ok("list_backups", {{"cardId", id_}}), "[]");
  // A missing backup folder gives the same "[]" as an empty one.
  std::filesystem::remove_all(backup_dir());
  EXPECT_EQ(ok("list_backups", {{"cardId", id_}}), "[]");
}

TEST_F(Backups, ListingKeepsKeyOrderAndPutsTheNewestFirst) {
  save_and_step();
  save_and_step();
  auto reply = ok("list_backups", {{"cardId", id_}});
  std::string size = std::to_string(read_file(card_path(id_))->size());
  auto entry = [&](std::int64_t t) {
    return R"({"filePath":")" + backup_dir() + "/" + stamp_name(id_, t) + R"(","cardId":")" + id_ +
           R"(","timestamp":")" + services::backup_stamp(t) + R"(","fileSize":)" + size + "}";
  };
  // Exact text, newest first, with keys in the order filePath, cardId, timestamp, fileSize.
  EXPECT_EQ(reply, "[" + entry(kT0 + 1) + "," + entry(kT0) + "]");
}

TEST_F(Backups, RestoringAnotherCardsBackupWritesItUnderTheGivenId) {
  RpCard other = create("其他");
  other.opening_message = "from the other card";
  save(other);
  clock_.advance(5);
  std::string backup = backup_dir() + "/" + backup_names(other.card_id)[0];
  auto other_file = read_file(card_path(other.card_id));

  // Restoring the other card's backup under id_ rewrites the card id and sets last_saved_at to the
  // restore time. The other card's file and backups stay untouched, no backup is made for id_, and
  // the index row takes the restored name.
  RpCard restored = card_of(ok("restore_backup", {{"cardId", id_}, {"backupPath", backup}}));
  RpCard expected = other;
  expected.card_id = id_;
  expected.last_saved_at = util::format_rfc3339(kT0 + 5, 0);
  EXPECT_EQ(restored, expected);
  EXPECT_EQ(card_of(ok("load_card", {{"cardId", id_}})), expected);
  EXPECT_EQ(read_file(card_path(other.card_id)), other_file);
  EXPECT_EQ(backup_names(other.card_id).size(), 1u);
  EXPECT_TRUE(backup_names(id_).empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_id = '" + id_ + "' AND card_name = '其他'"), 1);
}

TEST_F(Backups, AnExportFileRestores) {
  Json exported = card_records_to_value(card_);
  // An export document with an assets array is accepted as a backup, and the assets key is not
  // written into the card file.
  exported["assets"] = Json::array({{{"assetId", "a1"}, {"data", "AAAA"}}});
  std::string path = app_.root().home() + "/export.json";
  write_file(path, exported.dump());
  RpCard restored = card_of(ok("restore_backup", {{"cardId", id_}, {"backupPath", path}}));
  EXPECT_EQ(restored.card_name, "备份卡");
  EXPECT_EQ(read_file(card_path(id_))->find("assets"), std::string::npos);
}

TEST_F(Backups, RestoreErrorsChangeNothing) {
  std::string home = app_.root().home();
  write_file(home + "/text.json", "not a card");
  write_file(home + "/latin1.json", "{\"cardName\":\"caf\xe9\"}");
  write_file(home + "/good.json", card_records_to_json(card_));
  const SilentFifo fifo(home + "/fifo");
  struct Case {
    std::string id, path, error;
  };
  // The cases cover: not JSON, a missing file, a Latin-1 byte that is not UTF-8, a path with an
  // embedded NUL, a device, a FIFO, and an id containing a path separator.
  const Case cases[] = {
      {id_, home + "/text.json", "解析备份 JSON 失败: "},
      {id_, home + "/missing.json", "读取备份文件失败: No such file or directory"},
      {id_, home + "/latin1.json", "读取备份文件失败: "},
      {id_, home + "/good.json" + '\0' + ".x", "读取备份文件失败: Invalid argument"},
      {id_, "/dev/zero", "读取备份文件失败: No such device"},
      {id_, fifo.path(), "读取备份文件失败: Invalid argument"},
      {"../x", home + "/good.json", "无效的卡片 ID: ../x"},
  };
  auto file = read_file(card_path(id_));
  auto rows = index_rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error = err("restore_backup", {{"cardId", c.id}, {"backupPath", c.path}});
    // Cases ending in ": " are checked by prefix only, because the detail after the prefix varies.
    if (c.error.ends_with(": "))
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    else
      EXPECT_EQ(error, c.error);
    EXPECT_EQ(read_file(card_path(id_)), file);
    EXPECT_EQ(index_rows(), rows);
  }
}

}  // namespace
}  // namespace velmora::testing
