#include "db/schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "util/system_error.h"

namespace velmora::db {

// The ON DELETE CASCADE clauses act only while foreign_keys is ON, which init_database sets for
// the connection before this batch runs.
const std::string_view kSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS cards (
    card_id TEXT PRIMARY KEY,
    card_name TEXT NOT NULL,
    created_at TEXT NOT NULL,
    last_saved_at TEXT NOT NULL,
    character_count INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS chat_messages (
    message_id TEXT PRIMARY KEY,
    card_id TEXT NOT NULL,
    role TEXT NOT NULL CHECK (role IN ('user', 'assistant', 'system')),
    content TEXT NOT NULL,
    raw_content TEXT,
    active_character_id TEXT,
    input_tokens INTEGER DEFAULT 0,
    output_tokens INTEGER DEFAULT 0,
    cached_tokens INTEGER,
    created_at TEXT NOT NULL,
    is_edited INTEGER DEFAULT 0,
    generated_images TEXT,
    FOREIGN KEY (card_id) REFERENCES cards(card_id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS memories (
    id TEXT PRIMARY KEY,
    card_id TEXT NOT NULL,
    memory_type TEXT NOT NULL CHECK (memory_type IN ('stm', 'ltm', 'cm')),
    content TEXT NOT NULL,
    source_module_id TEXT,
    consolidated_from TEXT,
    promoted_from TEXT,
    promoted_at TEXT,
    sort_order INTEGER DEFAULT 0,
    created_at TEXT NOT NULL,
    FOREIGN KEY (card_id) REFERENCES cards(card_id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS saves (
    save_id TEXT PRIMARY KEY,
    card_id TEXT NOT NULL,
    slot_name TEXT NOT NULL,
    saved_at TEXT NOT NULL,
    message_count INTEGER DEFAULT 0,
    player_fields TEXT,
    snapshot_data TEXT NOT NULL,
    FOREIGN KEY (card_id) REFERENCES cards(card_id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS token_usage (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    card_id TEXT NOT NULL,
    message_id TEXT,
    input_tokens INTEGER NOT NULL DEFAULT 0,
    output_tokens INTEGER NOT NULL DEFAULT 0,
    cached_tokens INTEGER,
    model_id TEXT,
    estimated_cost REAL DEFAULT 0.0,
    created_at TEXT NOT NULL,
    FOREIGN KEY (card_id) REFERENCES cards(card_id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS global_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_chat_messages_card_id ON chat_messages(card_id);
CREATE INDEX IF NOT EXISTS idx_chat_messages_created_at ON chat_messages(card_id, created_at);
CREATE INDEX IF NOT EXISTS idx_memories_card_type ON memories(card_id, memory_type);
CREATE INDEX IF NOT EXISTS idx_saves_card_id ON saves(card_id);
CREATE INDEX IF NOT EXISTS idx_token_usage_card_id ON token_usage(card_id);
)sql";

namespace {

// NOMUTEX drops SQLite's own per-connection locking, leaving callers to serialise every call on
// the connection.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);

// Creates the file owner-only before SQLite opens it: SQLite gives -wal and -shm the mode of
// data.db, and the settings rows hold API keys. An existing file is left as it is.
std::expected<void, std::string> create_private_file(const std::string& path) {
  // O_EXCL makes the existence check and the creation one step, so an existing file's mode is
  // never changed.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno == EEXIST) return {};
  return std::unexpected(fmt::format("打开数据库失败: {}", util::system_error_text(errno)));
}

// Whether chat_messages has the column generated_images.
std::expected<bool, std::string> has_generated_images(sqlite3* conn) {
  // table_info yields one row per column, with the column name in result column 1.
  auto info = Statement::prepare(conn, "PRAGMA table_info(chat_messages)");
  if (!info) return std::unexpected(std::move(info.error()));
  while (true) {
    auto row = info->step();
    if (!row) return std::unexpected(std::move(row.error()));
    // Running out of rows without a match means the column is absent.
    if (!*row) return false;
    auto name = info->column_text(1);
    if (!name) return std::unexpected(std::move(name.error()));
    if (*name == "generated_images") return true;
  }
}

// Adds chat_messages.generated_images when an older database lacks it.
std::expected<void, std::string> migrate(sqlite3* conn) {
  auto present = has_generated_images(conn);
  if (!present) return std::unexpected(std::move(present.error()));
  if (*present) return {};
  // ADD COLUMN leaves existing rows NULL there, which read_chat_message reads as an empty image
  // list.
  return exec_batch(conn, "ALTER TABLE chat_messages ADD COLUMN generated_images TEXT;");
}

}  // namespace

std::expected<Connection, std::string> init_database(const std::string& path) {
  if (auto created = create_private_file(path); !created) return std::unexpected(std::move(created.error()));
  sqlite3* raw = nullptr;
  int rc = ::sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
  // Wrapped before rc is checked because sqlite3_open_v2 can return a handle even on failure, and
  // that handle must still be closed.
  Connection conn(raw);
  if (rc != SQLITE_OK) {
    // A null handle means SQLite could not allocate one, so the message comes from the result code
    // instead.
    std::string err = raw != nullptr ? error_text(raw) : std::string(::sqlite3_errstr(rc));
    return std::unexpected(fmt::format("打开数据库失败: {}", err));
  }
  ::sqlite3_busy_timeout(conn.get(), 5000);

  struct Step {
    std::string_view sql;
    const char* failure;
  };
  // foreign_keys comes first so it holds for everything after it; each failure text is a format
  // string chosen at runtime, hence fmt::runtime below.
  const Step steps[] = {
      {"PRAGMA foreign_keys = ON;", "启用外键约束失败: {}"},
      {"PRAGMA journal_mode = WAL;", "启用 WAL 模式失败: {}"},
      {kSchemaSql, "创建数据库表失败: {}"},
  };
  for (const auto& step : steps) {
    // The connection closes with `conn` after the message has been read.
    if (auto done = exec_batch(conn.get(), step.sql); !done)
      return std::unexpected(fmt::format(fmt::runtime(step.failure), done.error()));
  }
  // A migration failure reuses the schema phrase.
  if (auto migrated = migrate(conn.get()); !migrated)
    return std::unexpected(fmt::format("创建数据库表失败: {}", migrated.error()));
  return conn;
}

}  // namespace velmora::db
