// Rows written straight into a data root's data.db, for what no command writes: chat histories,
// memories, thousands of cards. Shared by the page suite and the page benchmark's probes. Safe
// beside the running program: it waits up to 5 s for the database's write lock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::e2e {

// Runs `sql` once per row of `rows`, with the row's texts bound as ?1, ?2, …, in one transaction
// on `data_root`/data.db (which must exist). Throws std::runtime_error with SQLite's message on
// any failure; nothing is written then.
void insert_rows(const std::filesystem::path& data_root, const char* sql,
                 const std::vector<std::vector<std::string>>& rows);

}  // namespace velmora::e2e
