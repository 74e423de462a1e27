// An in-process app with a fake provider, cards in the index, and direct reads of the rows a
// turn leaves behind.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/state.h"
#include "db/card_index.h"
#include "db/query.h"
#include "db/save_queries.h"
#include "support/app.h"
#include "support/fake_provider/fake_provider.h"

namespace velmora::testing {

using Json = nlohmann::json;

inline std::string delta_line(std::string_view content) {
  return "data: {\"choices\":[{\"delta\":{\"content\":\"" + std::string(content) + "\"}}]}\n\n";
}
inline std::string usage_line(long long in, long long out) {
  return "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":" + std::to_string(in) +
         ",\"completion_tokens\":" + std::to_string(out) + "}}\n\n";
}
inline std::string delta_event(std::string_view content) {
  return "{\"type\":\"delta\",\"content\":\"" + std::string(content) + "\"}";
}
inline std::string done_event(std::string_view text, long long in, long long out) {
  return "{\"type\":\"done\",\"full_content\":\"" + std::string(text) + "\",\"input_tokens\":" + std::to_string(in) +
         ",\"output_tokens\":" + std::to_string(out) + "}";
}
inline std::string error_event(std::string_view message) {
  return "{\"type\":\"error\",\"message\":" + Json(message).dump() + "}";
}
inline ScriptedResponse stream_of(std::string body) {
  return ScriptedResponse{.steps = {Step::write(std::move(body))}};
}

// One row of chat_messages, as far as the tests look at it.
struct Row {
  std::string message_id;
  std::string role;
  std::string content;
  long long input_tokens;
  long long output_tokens;
  std::string created_at;
  bool operator==(const Row&) const = default;
};

struct ChatTest : ::testing::Test {
  TestApp app;
  // Declared after the app: torn down first, which ends any transfer still waiting on it, so the
  // app's teardown can wait for every call to answer.
  FakeProvider fake;
  static constexpr const char* kCard = "card-1";
  static constexpr const char* kKey = "sk-test-secret-1234";

  void SetUp() override { add_card(kCard); }

  template <class F>
  auto with_db(F&& f) {
    auto db = app.state().get<DbState>()->lock();
    EXPECT_TRUE(db.has_value());
    return f(db->conn());
  }

  void add_card(const std::string& card_id) {
    with_db([&](sqlite3* conn) {
      auto r =
          db::upsert_card_index(conn, card_id, "name", "2026-01-01T00:00:00+00:00", "2026-01-01T00:00:00+00:00", 1);
      EXPECT_TRUE(r.has_value()) << r.error();
    });
  }

  void exec(const std::string& sql) {
    with_db([&](sqlite3* conn) {
      auto r = db::execute(conn, sql, "exec", {});
      EXPECT_TRUE(r.has_value()) << r.error();
    });
  }

  std::vector<Row> rows(const std::string& card_id = kCard) {
    return with_db([&](sqlite3* conn) {
      auto r = db::query_list<Row>(conn,
                                   "SELECT message_id, role, content, input_tokens, output_tokens, created_at "
                                   "FROM chat_messages WHERE card_id = ?1 ORDER BY created_at",
                                   "rows", {card_id}, [](db::RowReader& r) {
                                     return Row{r.text(0), r.text(1), r.text(2), r.int64(3), r.int64(4), r.text(5)};
                                   });
      EXPECT_TRUE(r.has_value()) << r.error();
      return r.value_or(std::vector<Row>{});
    });
  }

  std::vector<db::TokenUsageRow> token_rows(const std::string& card_id = kCard) {
    return with_db(
        [&](sqlite3* conn) { return db::list_token_usage(conn, card_id).value_or(std::vector<db::TokenUsageRow>{}); });
  }

  Json turn_args(std::string messages_json, std::string card_id = kCard) {
    return {{"messagesJson", std::move(messages_json)},
            {"apiKey", kKey},
            {"apiBaseUrl", fake.base_url()},
            {"modelName", "model-x"},
            {"cardId", std::move(card_id)}};
  }

  // Starts `command`, then waits until `events` chat-stream events of it have arrived, which are
  // appended to `seen`.
  void start_and_wait_events(const std::string& command, Json args, const std::string& id, std::size_t events,
                             std::vector<Delivery>& seen) {
    app.start(command, std::move(args), id);
    wait_until(seen, [&] {
      std::size_t n = 0;
      for (const Delivery& d : seen) n += d.kind == Delivery::Kind::kEvent;
      return n >= events;
    });
  }

  // Sends a stop; once it has answered (the flag is set) opens `release_gate`, if any, then
  // returns everything until no call is in flight, less the stop's own answer.
  std::vector<Delivery> stop_and_collect(const std::string& release_gate = "") {
    std::vector<Delivery> seen;
    app.start("stop_generation", Json::object(), "stop");
    wait_until(seen, [&] { return std::ranges::any_of(seen, [](const Delivery& d) { return d.call == "stop"; }); });
    if (!release_gate.empty()) fake.release(release_gate);
    for (Delivery& d : app.collect()) seen.push_back(std::move(d));
    std::erase_if(seen, [](const Delivery& d) { return d.call == "stop"; });
    return seen;
  }

  // Drains deliveries into `seen` until `done` holds.
  void wait_until(std::vector<Delivery>& seen, const std::function<bool()>& done) {
    while (!done())
      for (Delivery& d : app.wait_deliveries()) seen.push_back(std::move(d));
  }
};

inline std::vector<std::string> payloads(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) {
    EXPECT_EQ(e.name, "chat-stream");
    out.push_back(e.payload);
  }
  return out;
}

}  // namespace velmora::testing
