/*
 * Helpers for the CardLibrary fixture that drive the in-process app through invoke and then check
 * the effects directly. They look at reply JSON, at files under the data root and its backup
 * folder, and at the app's SQLite connection. ok and err run a command that must succeed or must
 * fail. create and save wrap create_card and save_card, using card_of to decode a card that
 * arrives as a JSON string. The database helpers hold the app's DbState lock for each query, so
 * they share the connection with the app's own calls under that one lock.
 */
#include "card_library.h"

#include <filesystem>

#include "db/sqlite.h"
#include "models/card_records.h"

namespace velmora::testing {

nlohmann::json CardLibrary::ok(std::string_view command, nlohmann::json args) {
  auto r = app_.invoke(command, std::move(args));
  EXPECT_TRUE(r.ok) << command << ": " << r.body;
  // A failed call returns JSON null rather than parsing an error body, which is plain text and not
  // JSON.
  if (!r.ok) return nullptr;
  return nlohmann::json::parse(r.body);
}

std::string CardLibrary::err(std::string_view command, nlohmann::json args) {
  auto r = app_.invoke(command, std::move(args));
  EXPECT_FALSE(r.ok) << command << " answered " << r.body;
  return r.body;
}

// Failures are recorded as non-fatal and an empty RpCard is returned, so the test carries on and
// fails at the later checks that use the card.
RpCard CardLibrary::card_of(const nlohmann::json& reply) {
  if (!reply.is_string()) {
    ADD_FAILURE() << "not a card reply: " << reply.dump();
    return {};
  }
  auto card = card_records_from_json<RpCard>(reply.get<std::string>());
  if (!card) {
    ADD_FAILURE() << card.error();
    return {};
  }
  return *card;
}

RpCard CardLibrary::create(const std::string& name) { return card_of(ok("create_card", {{"name", name}})); }

std::string CardLibrary::save(const RpCard& card) {
  auto reply = ok("save_card", {{"cardJson", card_records_to_json(card)}});
  // A reply that is not a string gives an empty path, which then fails the caller's comparison.
  return reply.is_string() ? reply.get<std::string>() : "";
}

std::string CardLibrary::card_path(std::string_view id) const {
  return app_.root() / ("cards/" + std::string(id) + ".rp-card.json");
}

std::vector<std::string> CardLibrary::backup_names(std::string_view id) const {
  std::vector<std::string> names;
  // std::filesystem::directory_iterator throws if the backup folder does not exist.
  for (const auto& e : std::filesystem::directory_iterator(backup_dir())) {
    std::string name = e.path().filename().string();
    // The match is a prefix on "<id>_". For id "a", the name "a_1.json" counts but "ab_1.json"
    // does not.
    if (name.starts_with(std::string(id) + "_")) names.push_back(name);
  }
  // Directory order is unspecified, so the names are sorted to make results comparable between
  // runs.
  std::sort(names.begin(), names.end());
  return names;
}

void CardLibrary::exec(const std::string& sql) {
  auto guard = db().lock();
  // An ASSERT inside a void helper returns from exec only, not from the calling test.
  ASSERT_TRUE(guard);
  auto done = db::exec_batch(guard->conn(), sql);
  ASSERT_TRUE(done) << done.error();
}

std::int64_t CardLibrary::count(const std::string& sql) {
  auto guard = db().lock();
  auto stmt = db::Statement::prepare(guard->conn(), sql);
  EXPECT_TRUE(stmt) << stmt.error();
  EXPECT_EQ(stmt->step(), true);
  // When the first column yields no value, the count comes back as -1, which no real COUNT
  // produces.
  return stmt->column_int64(0).value_or(-1);
}

std::vector<std::string> CardLibrary::index_rows() {
  auto guard = db().lock();
  auto stmt = db::Statement::prepare(
      guard->conn(),
      "SELECT card_id || '|' || card_name || '|' || created_at || '|' || last_saved_at || '|' || character_count "
      "FROM cards ORDER BY card_id");
  std::vector<std::string> rows;
  while (stmt->step().value_or(false)) rows.push_back(stmt->column_text(0).value_or("?"));
  return rows;
}

std::map<std::string, std::int64_t> CardLibrary::tree() const {
  std::map<std::string, std::int64_t> out;
  // Keys are full path strings and folders map to -1. Comparing two snapshots therefore shows any
  // entry that was added, removed or resized.
  for (const auto& e : std::filesystem::recursive_directory_iterator(app_.root().root())) {
    std::int64_t size = e.is_regular_file() ? static_cast<std::int64_t>(e.file_size()) : -1;
    out[e.path().string()] = size;
  }
  return out;
}

}  // namespace velmora::testing
