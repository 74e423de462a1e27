/*
 * Loads and stores the global_settings key-value rows. Reading collects pairs through query_list
 * and then moves them into the map; writing wraps one INSERT OR REPLACE per pair in a Transaction.
 */
#include "db/settings_queries.h"

#include <utility>

#include "db/query.h"
#include "db/transaction.h"

namespace velmora::db {

namespace {
constexpr std::string_view kSaveFailed = "保存设置失败";
}  // namespace

std::expected<SettingsMap, std::string> get_all_settings(sqlite3* conn) {
  using Pair = std::pair<std::string, std::string>;
  auto rows =
      query_list<Pair>(conn, "SELECT key, value FROM global_settings", "查询所有设置失败", {}, [](RowReader& r) {
        return Pair{r.text(0), r.text(1)};
      });
  if (!rows) return std::unexpected(std::move(rows.error()));
  SettingsMap map;
  map.reserve(rows->size());
  // key is the table's PRIMARY KEY, so keys are distinct; insert_or_assign would keep the last of
  // any repeat.
  for (auto& [key, value] : *rows) map.insert_or_assign(std::move(key), std::move(value));
  return map;
}

std::expected<void, std::string> set_settings(sqlite3* conn, const SettingsMap& settings) {
  if (settings.empty()) return {};
  auto tx = Transaction::begin(conn);
  if (!tx) return std::unexpected(failure(kSaveFailed, tx.error()));
  for (const auto& [key, value] : settings) {
    auto written =
        execute(conn, "INSERT OR REPLACE INTO global_settings (key, value) VALUES (?1, ?2)", kSaveFailed, {key, value});
    // execute's error already carries kSaveFailed, so it is returned unwrapped; leaving the loop
    // hands `tx` to its destructor before any commit.
    if (!written) return written;
  }
  if (auto done = tx->commit(); !done) return std::unexpected(failure(kSaveFailed, done.error()));
  return {};
}

}  // namespace velmora::db
