// A fixture for the card library's command tests: an in-process app on a temporary data root, a
// pinned clock and a local time zone that is not UTC.
#pragma once

#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/state.h"
#include "models/card.h"
#include "support/app.h"
#include "support/pinned_clock.h"
#include "support/temp_dir.h"

namespace velmora::testing {

// 2025-01-02T03:04:05Z
inline constexpr std::int64_t kT0 = 1735787045;

class CardLibrary : public ::testing::Test {
 protected:
  CardLibrary() { ::tzset(); }

  // Runs a call that must succeed and returns its reply JSON.
  nlohmann::json ok(std::string_view command, nlohmann::json args = nlohmann::json::object());
  // Runs a call that must fail and returns its error text.
  std::string err(std::string_view command, nlohmann::json args = nlohmann::json::object());

  // create_card, returning the new card.
  RpCard create(const std::string& name);
  // save_card of `card`, returning the reply path.
  std::string save(const RpCard& card);
  // The card inside a card reply.
  static RpCard card_of(const nlohmann::json& reply);

  std::string card_path(std::string_view id) const;
  std::string backup_dir() const { return app_.root() / "备份"; }
  // Names in the backup folder that start with "{id}_", sorted.
  std::vector<std::string> backup_names(std::string_view id) const;
  // Runs `sql` (no rows) on the app's connection.
  void exec(const std::string& sql);
  std::int64_t count(const std::string& sql);
  // Every row of `cards`, as "id|name|created|saved|count".
  std::vector<std::string> index_rows();
  // Every path under the data root with its size (folders: -1).
  std::map<std::string, std::int64_t> tree() const;
  DbState& db() { return *app_.state().get<DbState>(); }

  ScopedEnv tz_{"TZ", "Asia/Shanghai"};
  TestApp app_;
  PinnedClock clock_{kT0};
};

}  // namespace velmora::testing
