// An in-process app with a card row, raw SQL access and JSON helpers for the play command tests.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/state.h"
#include "db/card_index.h"
#include "db/db_test_util.h"
#include "db/sqlite.h"
#include "support/app.h"

namespace velmora::testing {

class PlayTest : public ::testing::Test {
 protected:
  static constexpr const char* kCard = "card-a";
  static constexpr const char* kOtherCard = "card-b";

  TestApp app;
  DbState& db = *app.state().get<DbState>();

  void SetUp() override {
    auto guard = db.lock();
    ASSERT_TRUE(guard.has_value());
    for (const char* id : {kCard, kOtherCard})
      ASSERT_TRUE(db::upsert_card_index(guard->conn(), id, "n", "t", "t", 0).has_value());
  }

  void exec(const std::string& sql) {
    auto guard = db.lock();
    ASSERT_TRUE(guard.has_value());
    EXPECT_EQ(db::exec_error(guard->conn(), sql), "") << sql;
  }
  // Every row of `sql`, columns joined by "|", NULL as "NULL".
  std::vector<std::string> rows(const std::string& sql) {
    auto guard = db.lock();
    return guard ? db::rows(guard->conn(), sql) : std::vector<std::string>{};
  }

  // Runs the command; its reply JSON, or "ERR " and the error text.
  std::string call(std::string_view command, nlohmann::json args) {
    InvokeResult r = app.invoke(command, std::move(args));
    return r.ok ? r.body : "ERR " + r.body;
  }
  // A text reply's string; fails the test for any other reply.
  std::string text(std::string_view command, nlohmann::json args) {
    InvokeResult r = app.invoke(command, std::move(args));
    EXPECT_TRUE(r.ok) << command << ": " << r.body;
    if (!r.ok) return {};
    nlohmann::json value = nlohmann::json::parse(r.body);
    EXPECT_TRUE(value.is_string()) << r.body;
    return value.is_string() ? value.get<std::string>() : std::string();
  }

  // Poisons the lock as a task that threw while holding it would.
  void poison() {
    try {
      auto guard = db.lock();
      throw std::runtime_error("task failed");
    } catch (const std::runtime_error&) {
    }
  }
};

}  // namespace velmora::testing
