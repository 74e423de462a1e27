/*
 * Opens the data root's existing data.db and runs one prepared statement per row, with the row's
 * texts bound, inside one transaction. The transaction is committed only after the last row. Any
 * failure throws before the commit, so the transaction is destroyed uncommitted and nothing is
 * kept.
 */
#include "db_rows.h"

#include <expected>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "db/sqlite.h"
#include "db/transaction.h"

namespace velmora::e2e {
namespace {

// The value of `result`, or a throw of "{what}: {its error}".
template <typename T>
T checked(std::expected<T, std::string> result, const std::string& what) {
  if (!result) throw std::runtime_error(what + ": " + result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace

void insert_rows(const std::filesystem::path& data_root, const char* sql,
                 const std::vector<std::vector<std::string>>& rows) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing data.db fails here instead of being created empty.
  const int opened = sqlite3_open_v2((data_root / "data.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  const db::Connection conn(raw);
  if (opened != SQLITE_OK) throw std::runtime_error("open data.db: " + (raw ? db::error_text(raw) : "out of memory"));
  sqlite3_busy_timeout(raw, 5000);
  // Destroyed uncommitted, it rolls back.
  db::Transaction transaction = checked(db::Transaction::begin(raw), "begin");
  // Declared after the transaction, so it is destroyed first, before any rollback.
  db::Statement statement = checked(db::Statement::prepare(raw, sql), sql);
  for (const auto& row : rows) {
    // SQLite numbers parameters from 1, so row[0] binds to ?1.
    for (std::size_t i = 0; i < row.size(); ++i) checked(statement.bind_text(static_cast<int>(i + 1), row[i]), sql);
    checked(statement.run(), sql);
    statement.reset();
  }
  checked(transaction.commit(), "commit");
}

}  // namespace velmora::e2e
