// The database file data.db: opening, pragmas, schema and migration.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace velmora::db {

// Six tables, then five indexes, each "IF NOT EXISTS"; one batch, not a transaction.
extern const std::string_view kSchemaSql;

// Creates `path` with mode 0600 when absent, opens it (read-write, create, URI, no mutex) with a
// 5000 ms busy time-out, enables foreign keys and WAL, applies the schema and adds
// chat_messages.generated_images where it is missing. Errors: "打开数据库失败: {}",
// "启用外键约束失败: {}", "启用 WAL 模式失败: {}", "创建数据库表失败: {}".
std::expected<Connection, std::string> init_database(const std::string& path);

}  // namespace velmora::db
