/*
 * Exercises the card commands through the CardLibrary fixture: create, load, save, list, backup,
 * restore, clone and delete. Each test checks the command replies together with the resulting card
 * files, index rows and backups. Refused commands are shown to change nothing by comparing tree()
 * and index_rows() snapshots taken before and after. The fixture clock_ is advanced between steps
 * so each save or clone gets its own timestamp. Some tests poison the database lock, cap the file
 * size, or call save_card from two threads at once.
 */
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "card_library.h"
#include "commands/card.h"
#include "models/card_records.h"
#include "support/file_size_limit.h"
#include "util/clock.h"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// The exact error that every database-backed command returns once the lock has been poisoned; the
// import tests expect the same text.
const char kPoisoned[] = "数据库锁定失败: poisoned lock: another task failed inside";

// Builds a Character with only an id and a name, which is enough to change a card's
// characterCount.
Character character(std::string id) { return Character{.character_id = std::move(id), .name = "角色"}; }

// Joins each entry's cardName with a trailing ";" so the list order can be checked as one string;
// entries "a" and "b" give "a;b;".
std::string cards_of_list(const Json& list) {
  std::string out;
  for (const auto& item : list) out += item["cardName"].get<std::string>() + ";";
  return out;
}

// Checks the JSON kind of each reply. Load, list_backups, restore and clone answer with a string,
// save answers with the card path, list answers with an array and delete answers with null.
TEST_F(CardLibrary, RepliesCarryTheirKinds) {
  RpCard card = create("kinds");
  EXPECT_TRUE(ok("load_card", {{"cardId", card.card_id}}).is_string());
  EXPECT_EQ(ok("save_card", {{"cardJson", card_records_to_json(card)}}), card_path(card.card_id));
  EXPECT_TRUE(ok("list_cards").is_array());
  Json backups = ok("list_backups", {{"cardId", card.card_id}});
  ASSERT_TRUE(backups.is_string());
  // The list_backups reply is a string that holds JSON text, so it is parsed again to read the
  // first entry's filePath.
  std::string backup = Json::parse(backups.get<std::string>())[0]["filePath"];
  EXPECT_TRUE(ok("restore_backup", {{"cardId", card.card_id}, {"backupPath", backup}}).is_string());
  EXPECT_TRUE(ok("clone_card", {{"cardId", card.card_id}}).is_string());
  EXPECT_TRUE(ok("delete_card", {{"cardId", card.card_id}}).is_null());
}

// The empty name is kept as given. Creating a card takes no backup; only the saves in later tests
// produce backups.
TEST_F(CardLibrary, CreateKeepsAnEmptyNameAndMakesNoBackup) {
  RpCard card = create("");
  EXPECT_EQ(card.card_name, "");
  EXPECT_EQ(card.created_at, "2025-01-02T03:04:05+00:00");
  EXPECT_EQ(card.last_saved_at, card.created_at);
  EXPECT_EQ(card_of(ok("load_card", {{"cardId", card.card_id}})), card);
  EXPECT_TRUE(exists(card_path(card.card_id)));
  EXPECT_TRUE(backup_names(card.card_id).empty());
  Json list = ok("list_cards");
  ASSERT_EQ(list.size(), 1u);
  // Comparing dumps checks the key order of the list entry as well as its values.
  EXPECT_EQ(list[0].dump(),
            Json({{"cardId", card.card_id}, {"cardName", ""}, {"lastSavedAt", card.created_at}, {"characterCount", 0}})
                .dump());
}

// The sent card has a changed name, an older createdAt, two characters and an unknown extra field.
// Saving must set only lastSavedAt from the clock, drop the extra field and keep createdAt as
// sent.
TEST_F(CardLibrary, SaveSetsOnlyLastSavedAtAndBacksUpTheSameBytes) {
  RpCard card = create("old");
  card.card_name = "新 name";
  card.created_at = "2020-05-06T07:08:09+00:00";
  card.characters = {character("c1"), character("c2")};
  Json sent = card_records_to_value(card);
  sent["unknownExtra"] = {1, 2};
  // The 10-second advance makes the stored lastSavedAt differ from createdAt, which shows the save
  // set it.
  clock_.advance(10);
  auto reply = ok("save_card", {{"cardJson", sent.dump()}});
  EXPECT_EQ(reply, card_path(card.card_id));

  auto file = read_file(card_path(card.card_id));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("unknownExtra"), std::string::npos);
  RpCard saved = card_of(Json(*file));
  EXPECT_EQ(saved.last_saved_at, util::format_rfc3339(kT0 + 10, 0));
  EXPECT_EQ(saved.created_at, card.created_at);
  card.last_saved_at = saved.last_saved_at;
  EXPECT_EQ(saved, card);
  // An index row reads id|name|createdAt|lastSavedAt|characterCount, so two characters end the row
  // in "|2".
  EXPECT_EQ(index_rows(), std::vector<std::string>{card.card_id + "|新 name|2020-05-06T07:08:09+00:00|" +
                                                   saved.last_saved_at + "|2"});
  auto backups = backup_names(card.card_id);
  ASSERT_EQ(backups.size(), 1u);
  // The backup must hold exactly the bytes of the card file that the save just wrote.
  EXPECT_EQ(read_file(backup_dir() + "/" + backups[0]), file);
}

// Saving under an id that was never created makes its file, its index row and its first backup in
// one step.
TEST_F(CardLibrary, SaveOfAnUnknownIdCreatesFileRowAndFirstBackup) {
  RpCard card = create("x");
  card.card_id = "brand-new";
  save(card);
  EXPECT_TRUE(exists(card_path("brand-new")));
  EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_id = 'brand-new'"), 1);
  EXPECT_EQ(backup_names("brand-new").size(), 1u);
}

TEST_F(CardLibrary, SaveOfABrokenCardWritesNothing) {
  create("x");
  auto before = tree();
  auto rows = index_rows();
  // "{}" has no version field, so parsing fails before anything is written.
  EXPECT_EQ(err("save_card", {{"cardJson", "{}"}}), "解析卡片 JSON 失败: missing field `version` at line 1 column 2");
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(index_rows(), rows);
}

// Rows in the play tables keyed by card_id must survive both a save and a restore of the same
// card.
TEST_F(CardLibrary, SaveAndRestoreKeepPlayData) {
  RpCard card = create("play");
  const std::string& id = card.card_id;
  exec("INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('m1', '" + id +
       "', 'user', 'hi', 't');"
       "INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES ('k1', '" +
       id +
       "', 'stm', 'x', 't');"
       "INSERT INTO saves (save_id, card_id, slot_name, saved_at, snapshot_data) VALUES ('s1', '" +
       id +
       "', 'slot', 't', '{}');"
       "INSERT INTO token_usage (card_id, input_tokens, output_tokens, created_at) VALUES ('" +
       id + "', 1, 2, 't');");
  // Joins the four per-table counts, so "1111" means exactly one row in each table.
  auto counts = [&] {
    std::string out;
    for (const char* table : {"chat_messages", "memories", "saves", "token_usage"})
      out += std::to_string(count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE card_id = '" + id + "'"));
    return out;
  };
  ASSERT_EQ(counts(), "1111");
  save(card);
  EXPECT_EQ(counts(), "1111");
  ok("restore_backup", {{"cardId", id}, {"backupPath", backup_dir() + "/" + backup_names(id)[0]}});
  EXPECT_EQ(counts(), "1111");
}

// Each clone appends the copy suffix, so a clone of a clone carries it twice. A clone gets a new
// id and the clock time as both timestamps. Its recent dialogue summary is cleared, everything
// else is copied, and it starts with no backups.
TEST_F(CardLibrary, CloneCopiesUnderANewIdWithoutBackups) {
  RpCard source = create("源");
  source.characters = {character("c1"), character("c2"), character("c3")};
  source.recent_dialogue_summary = {"summary"};
  source.cover_image = "data:image/png;base64,AAAA";
  save(source);

  clock_.advance(60);
  RpCard clone = card_of(ok("clone_card", {{"cardId", source.card_id}}));
  clock_.advance(60);
  RpCard clone2 = card_of(ok("clone_card", {{"cardId", clone.card_id}}));

  EXPECT_EQ(clone.card_name, "源 - 副本");
  EXPECT_EQ(clone2.card_name, "源 - 副本 - 副本");
  EXPECT_NE(clone.card_id, source.card_id);
  EXPECT_EQ(clone.created_at, util::format_rfc3339(kT0 + 60, 0));
  EXPECT_EQ(clone.last_saved_at, clone.created_at);
  EXPECT_TRUE(clone.recent_dialogue_summary.empty());
  RpCard expected = source;
  expected.card_id = clone.card_id;
  expected.card_name = clone.card_name;
  expected.created_at = expected.last_saved_at = clone.created_at;
  expected.recent_dialogue_summary.clear();
  EXPECT_EQ(clone, expected);
  EXPECT_EQ(card_of(ok("load_card", {{"cardId", clone.card_id}})), clone);
  EXPECT_TRUE(backup_names(clone.card_id).empty());
  EXPECT_TRUE(backup_names(clone2.card_id).empty());

  Json list = ok("list_cards");
  // The list shows the newest first. The clock moves 60 s before each clone, so clone2 comes
  // before clone, and clone comes before the source.
  EXPECT_EQ(cards_of_list(list), "源 - 副本 - 副本;源 - 副本;源;");
  for (const auto& item : list) EXPECT_EQ(item["characterCount"], 3);
}

TEST_F(CardLibrary, CloneOfAMissingCardCreatesNothing) {
  auto before = tree();
  // A missing source fails at the file read, before any file or index row is made for the clone.
  EXPECT_EQ(err("clone_card", {{"cardId", "missing"}}), "读取卡片文件失败: No such file or directory");
  EXPECT_EQ(tree(), before);
  EXPECT_TRUE(index_rows().empty());
}

// Delete removes the card file, every backup listed for the id (including a stray partial file),
// the play rows and the index row. It leaves assets/<id> untouched. Deleting an id that never
// existed still replies null.
TEST_F(CardLibrary, DeleteRemovesFileBackupsAndRowsButNotAssets) {
  RpCard card = create("gone");
  const std::string& id = card.card_id;
  save(card);
  write_file(backup_dir() + "/" + id + "_leftover.partial", "x");
  // backup_names lists the stray file as well, so the count is the save's backup plus this file.
  ASSERT_EQ(backup_names(id).size(), 2u);
  exec("INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('m1', '" + id +
       "', 'user', 'hi', 't');");
  std::string assets = app_.root() / ("assets/" + id);
  std::filesystem::create_directories(assets);
  write_file(assets + "/x", "asset");

  EXPECT_TRUE(ok("delete_card", {{"cardId", id}}).is_null());
  EXPECT_FALSE(exists(card_path(id)));
  EXPECT_TRUE(backup_names(id).empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages"), 0);
  EXPECT_EQ(ok("list_cards"), Json::array());
  EXPECT_EQ(read_file(assets + "/x"), "asset");

  EXPECT_TRUE(ok("delete_card", {{"cardId", "never-existed"}}).is_null());
}

TEST_F(CardLibrary, APoisonedLockFailsEveryDatabaseCommand) {
  RpCard card = create("before");
  save(card);
  std::string backup = backup_dir() + "/" + backup_names(card.card_id)[0];
  // The guard is released while the exception unwinds, which leaves the lock poisoned for every
  // later caller.
  try {
    auto guard = db().lock();
    throw std::runtime_error("a bug inside");
  } catch (const std::runtime_error&) {
  }
  RpCard fresh = card;
  fresh.card_id = "fresh";
  // Every command in this table goes through the database lock, so each must fail with kPoisoned.
  const std::pair<const char*, Json> calls[] = {
      {"create_card", {{"name", "n"}}},
      {"save_card", {{"cardJson", card_records_to_json(fresh)}}},
      {"clone_card", {{"cardId", card.card_id}}},
      {"restore_backup", {{"cardId", card.card_id}, {"backupPath", backup}}},
      {"list_cards", Json::object()},
      {"delete_card", {{"cardId", card.card_id}}},
  };
  for (const auto& [command, args] : calls) {
    SCOPED_TRACE(command);
    EXPECT_EQ(err(command, args), kPoisoned);
  }
  // save_card writes the card file before it reaches the lock, so "fresh" is on disk despite the
  // error. load_card needs no lock and still reads it.
  EXPECT_TRUE(exists(card_path("fresh")));
  EXPECT_TRUE(ok("load_card", {{"cardId", "fresh"}}).is_string());
}

// The ids tried are empty, dot, dot-dot, both slashes, a colon, an embedded NUL and a traversal.
// Every command refuses each one with the same message plus the id, and leaves both files and
// index rows unchanged.
TEST_F(CardLibrary, RefusedIdsTouchNothing) {
  RpCard card = create("valid");
  std::string outside = app_.root().home() + "/outside.rp-card.json";
  // A valid card file outside the app root is offered to restore_backup, so the id check alone
  // must stop that restore.
  write_file(outside, card_records_to_json(card));
  const std::string ids[] = {"", ".", "..", "a/b", "a\\b", "a:b", std::string("a\0b", 3), "../evil"};
  auto before = tree();
  auto rows = index_rows();
  for (const std::string& id : ids) {
    SCOPED_TRACE(Json(id).dump());
    RpCard bad = card;
    bad.card_id = id;
    std::string expected = "无效的卡片 ID: " + id;
    EXPECT_EQ(err("load_card", {{"cardId", id}}), expected);
    EXPECT_EQ(err("save_card", {{"cardJson", card_records_to_json(bad)}}), expected);
    EXPECT_EQ(err("clone_card", {{"cardId", id}}), expected);
    EXPECT_EQ(err("delete_card", {{"cardId", id}}), expected);
    EXPECT_EQ(err("restore_backup", {{"cardId", id}, {"backupPath", outside}}), expected);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(index_rows(), rows);
  }
  // "../evil" must not have produced a card file one level above the cards directory.
  EXPECT_FALSE(exists(app_.root().root() + "/evil.rp-card.json"));
  // The NUL arrives as a JSON escape, as the page would send it.
  auto r = app_.invoke("load_card", Json::parse(R"({"cardId":"a\u0000b"})"));
  // The expected text is built with an explicit length because the literal holds a NUL, which
  // would otherwise end the string early.
  EXPECT_EQ(r.body, std::string("无效的卡片 ID: a\0b", sizeof("无效的卡片 ID: a\0b") - 1));
}

// These ids look close to refused ones: a leading "..", CJK with a space, and a plain UUID. All
// three save and load back unchanged.
TEST_F(CardLibrary, PlainIdsRoundTrip) {
  RpCard card = create("x");
  for (const char* id : {"..a", "中文 卡", "0f8e4c1a-6b1d-4c7e-9a57-3f2d1e0c9b8a"}) {
    SCOPED_TRACE(id);
    card.card_id = id;
    save(card);
    RpCard loaded = card_of(ok("load_card", {{"cardId", id}}));
    card.last_saved_at = loaded.last_saved_at;
    EXPECT_EQ(loaded, card);
  }
}

// Two threads save the same card 50 times each with different names. No save may fail, and the
// final file must be one writer's text whole. No temporary file may remain, and at most three
// backups may be kept.
TEST_F(CardLibrary, ConcurrentSavesOfOneCardNeverFailOrMix) {
  RpCard card = create("start");
  card.characters = {character("c")};
  // The 200 000-byte opening makes each write long enough for the two writers to overlap.
  card.opening_message = std::string(200'000, 'o');
  std::string texts[2];
  for (int t = 0; t < 2; ++t) {
    card.card_name = "writer " + std::to_string(t);
    texts[t] = card_records_to_json(card);
  }
  std::atomic<int> failures{0};
  auto writer = [&](int t) {
    for (int i = 0; i < 50; ++i) {
      clock_.advance(1);
      // This calls save_card directly on the shared database rather than through the command
      // layer.
      if (!save_card(db(), texts[t])) ++failures;
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  RpCard on_disk = card_of(ok("load_card", {{"cardId", card.card_id}}));
  EXPECT_TRUE(on_disk.card_name == "writer 0" || on_disk.card_name == "writer 1");
  card.card_name = on_disk.card_name;
  card.last_saved_at = on_disk.last_saved_at;
  EXPECT_EQ(on_disk, card);
  EXPECT_FALSE(exists(app_.root() / ("cards/" + card.card_id + ".rp-card.tmp")));
  EXPECT_LE(backup_names(card.card_id).size(), 3u);
}

// With the disk about to fill (here the file-size limit), a failed save keeps no temporary file
// holding the space, and the next, smaller save writes card file and backup whole.
TEST_F(CardLibrary, AFailedSaveLeavesNoTemporaryFileAndTheNextSaveIsWhole) {
  RpCard card = create("full");
  const auto before = tree();
  card.opening_message = std::string(1'000'000, 'b');
  {
    // A 1 000 000-byte opening cannot fit under the 200 KiB limit, so writing the temporary file
    // fails. The limit is lifted when the scope ends.
    FileSizeLimit limit(200 * 1024);
    EXPECT_EQ(err("save_card", {{"cardJson", card_records_to_json(card)}}), "写入临时文件失败: File too large");
  }
  EXPECT_EQ(tree(), before);

  // 20 000 bytes fits under the same limit, so the card file and its backup can both be written
  // whole.
  card.opening_message = std::string(20'000, 's');
  // The clock advance gives this save a lastSavedAt distinct from the card's creation time.
  clock_.advance(1);
  {
    FileSizeLimit limit(200 * 1024);
    save(card);
  }
  RpCard on_disk = card_of(ok("load_card", {{"cardId", card.card_id}}));
  card.last_saved_at = on_disk.last_saved_at;
  EXPECT_EQ(on_disk, card);
  auto backups = backup_names(card.card_id);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(read_file(backup_dir() + "/" + backups[0]), read_file(card_path(card.card_id)));
  EXPECT_FALSE(exists(app_.root() / ("cards/" + card.card_id + ".rp-card.tmp")));
}

}  // namespace
}  // namespace velmora::testing
