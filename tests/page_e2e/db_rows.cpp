#include "db_rows.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace velmora::e2e {
namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

void insert_rows(const std::filesystem::path& data_root, const char* sql,
                 const std::vector<std::vector<std::string>>& rows) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2((data_root / "data.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  const std::unique_ptr<sqlite3, CloseDb> db(raw);
  if (opened != SQLITE_OK) fail(raw, "open data.db");
  sqlite3_busy_timeout(raw, 5000);
  if (sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) fail(raw, "begin");
  // Closing the connection with the transaction open rolls it back.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) fail(raw, sql);
  const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(st);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), row[i].c_str(), static_cast<int>(row[i].size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) fail(raw, sql);
    sqlite3_reset(st);
  }
  if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(raw, "commit");
}

}  // namespace velmora::e2e
