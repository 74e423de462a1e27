// A database made by the real set-up in a temporary data root, locked for the whole test.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/setup.h"
#include "core/state.h"
#include "db_test_util.h"
#include "support/temp_dir.h"

namespace velmora::db {

struct DbFixture : ::testing::Test {
  testing::TempDataRoot home;
  StateRegistry state;
  Logger logger{[](std::string_view) {}};
  std::shared_ptr<DbState> db;
  std::optional<DbState::Guard> guard;
  sqlite3* conn = nullptr;

  void SetUp() override {
    auto done = run_setup(state, logger);
    ASSERT_TRUE(done.has_value()) << done.error().message << ": " << done.error().cause;
    db = state.get<DbState>();
    auto locked = db->lock();
    ASSERT_TRUE(locked.has_value());
    guard.emplace(std::move(*locked));
    conn = guard->conn();
  }

  // Runs raw SQL (rows with NULLs, wrong types, triggers); fails the test on error.
  void exec(const std::string& sql) { ASSERT_EQ(exec_error(conn, sql), "") << sql; }

  // An index row for `card_id`, saved at `saved_at`.
  void add_card(const std::string& card_id, const std::string& saved_at = "2026-01-01T00:00:00+00:00") {
    exec("INSERT INTO cards (card_id, card_name, created_at, last_saved_at, character_count) VALUES ('" + card_id +
         "', 'name', '2026-01-01T00:00:00+00:00', '" + saved_at + "', 1)");
  }
};

}  // namespace velmora::db
