/*
 * Tests the path a command call takes: a Router holds one handler per row of the command table,
 * dispatch checks the name and extracts typed arguments in row order, and the handler's Outcome is
 * encoded to JSON and queued as a Delivery on a Fifo through the call's Responder. TestApp wraps
 * the router, the state registry and the fifo, and its invoke returns the ok flag, the body and
 * any events emitted during the call. Every abnormal end is expected to still produce exactly one
 * answer: argument errors, thrown exceptions, a reply of the wrong kind, use of the db by a row
 * that does not declare it, a poisoned lock, missing state, and a thread that cannot start. Some
 * cases also fix ordering: write_log answers before dispatch returns, a blocked call never delays
 * another, and events arrive in emission order ahead of the reply.
 */
#include "core/router.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <latch>
#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/state.h"
#include "support/app.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::TestApp;

// "key=value;..." for every extracted argument, in row order.
std::string describe_args(const Call& call) {
  std::string out;
  // Each argument is read through the accessor that matches the row's declared type, so the echo
  // shows exactly what extraction produced; a text list prints as "[a,b]".
  for (const auto& arg : call.command().args()) {
    out += fmt::format("{}=", arg.key);
    switch (arg.type) {
      case ArgType::kText:
        out += call.text(arg.key);
        break;
      case ArgType::kTextList:
        out += fmt::format("[{}]", fmt::join(call.texts(arg.key), ","));
        break;
      case ArgType::kInteger:
        out += std::to_string(call.integer(arg.key));
        break;
      case ArgType::kBoolean:
        out += call.boolean(arg.key) ? "true" : "false";
        break;
    }
    out += ';';
  }
  return out;
}

// Every row with a text reply answers with its arguments; list_cards answers "[]".
void install_echo(Router& router, Logger&) {
  // Only text rows get the echo, because a text reply from a row of another kind fails the call;
  // rows of the other kinds stay without a handler, except list_cards.
  for (const auto& row : command_table()) {
    if (row.reply == ReplyKind::kText)
      router.add(row.name, [](Call& call) -> Outcome { return Reply::text(describe_args(call)); });
  }
  router.add("list_cards", [](Call&) -> Outcome { return Reply::list("[]"); });
}

TEST(CommandTable, RowsAndReplyKinds) {
  std::map<ReplyKind, int> kinds;
  for (const auto& row : command_table()) ++kinds[row.reply];
  // 28 + 12 + 3 + 2 + 1 + 1 = 47, so every row has one of these six reply kinds.
  EXPECT_EQ(command_table().size(), 47u);
  EXPECT_EQ(kinds[ReplyKind::kText], 28);
  EXPECT_EQ(kinds[ReplyKind::kNull], 12);
  EXPECT_EQ(kinds[ReplyKind::kList], 3);
  EXPECT_EQ(kinds[ReplyKind::kRecord], 2);
  EXPECT_EQ(kinds[ReplyKind::kNumber], 1);
  EXPECT_EQ(kinds[ReplyKind::kBoolean], 1);
  // This is the row property that WriteLogAnswersBeforeDispatchReturns relies on.
  EXPECT_EQ(find_command("write_log")->runs, Runs::kAtOnce);
}

TEST(RouterDeathTest, RegistrationBugsAbort) {
  auto noop = [](Call&) -> Outcome { return Reply::null(); };
  // Registration mistakes end the process instead of returning an error; EXPECT_DEATH runs each
  // block in a child process, so the abort does not stop the suite.
  EXPECT_DEATH(Router().add("no_such_command", noop), "handler for a name that is not a command: no_such_command");
  EXPECT_DEATH(
      {
        Router r;
        r.add("delete_card", noop);
        r.add("delete_card", noop);
      },
      "second handler for command: delete_card");
}

// With the address space capped just above its current size, no thread stack can be mapped.
void cap_address_space() {
  // The first field of statm is the total program size in pages; with 4096-byte pages the cap
  // leaves 512 × 4096 = 2 MiB of headroom above the current size.
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlim_t cap = (pages + 512) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
}

TEST(BridgeDeathTest, CallIsAnsweredWhenNoThreadCanStart) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs address space of its own";
#endif
  // All the work happens inside the death-test child, so the lowered limit never reaches the test
  // runner.
  auto child = [] {
    StateRegistry state;
    Router router;
    router.add("get_app_paths", [](Call&) -> Outcome { return Reply::record("{}"); });
    auto fifo = std::make_shared<Fifo>();
    Invocation call{"get_app_paths", Json::object(), nullptr, Responder(fifo, "1")};
    cap_address_space();
    // dispatch is expected to report the call as routed and still queue exactly one answer that
    // carries the thread-start failure, not to leave the caller waiting.
    bool routed = dispatch_command(router, state, call);
    auto answers = fifo->drain();
    bool ok = routed && answers.size() == 1 && answers[0].body == "命令执行失败: Resource temporarily unavailable";
    // The body goes to stderr so that EXPECT_EXIT can match it and a failure shows what arrived;
    // _exit then ends the child without running any teardown.
    std::fprintf(stderr, "%s\n", answers.empty() ? "no answer" : answers[0].body.c_str());
    ::_exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "Resource temporarily unavailable");
}

TEST(Bridge, UnknownNamesAndRowsWithoutHandler) {
  TestApp app(install_echo);
  // Names must match exactly, so a difference in case, a leading or trailing space, a missing
  // underscore or the empty name all miss; delete_card and write_log are real rows with no handler
  // here, and they get the same message as unknown names.
  for (const char* name : {"List_cards", "list_cards ", "listcards", " list_cards", "", "delete_card", "write_log"}) {
    auto r = app.invoke(name, Json::object());
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.body, fmt::format("Command {} not found", name));
  }
}

TEST(Bridge, ExtractsInTableOrder) {
  TestApp app(install_echo);
  struct Case {
    const char* command;
    Json args;
    std::string reply;  // the echoed arguments
  };
  // Extraction follows the row's argument list, not the payload: keys the row lacks (cardId for
  // load_game, x for upload_asset) are dropped, the full signed 64-bit range passes unchanged, and
  // an empty string or empty list is accepted.
  const Case cases[] = {
      {"get_chat_history", {{"cardId", "c"}, {"limit", -1}, {"offset", 0}}, "cardId=c;limit=-1;offset=0;"},
      {"get_chat_history",
       {{"cardId", "c"}, {"limit", INT64_MAX}, {"offset", INT64_MIN}},
       "cardId=c;limit=9223372036854775807;offset=-9223372036854775808;"},
      {"load_game", {{"cardId", "c"}, {"saveId", "s"}}, "saveId=s;"},
      {"upload_asset",
       {{"cardId", "c"}, {"fileData", ""}, {"fileName", "f"}, {"mimeType", "m"}, {"tags", Json::array()}, {"x", 1}},
       "cardId=c;fileData=;fileName=f;mimeType=m;tags=[];"},
      {"update_asset_tags",
       {{"cardId", "c"}, {"assetId", "a"}, {"tags", {"x", "中"}}},
       "cardId=c;assetId=a;tags=[x,中];"},
      {"export_card", {{"cardId", "c"}, {"includeHistory", false}}, "cardId=c;includeHistory=false;"},
  };
  for (const auto& c : cases) {
    auto r = app.invoke(c.command, c.args);
    ASSERT_TRUE(r.ok) << c.command << ": " << r.body;
    // A text reply arrives as a JSON string, so the body is parsed back before it is compared with
    // the plain echo.
    EXPECT_EQ(Json::parse(r.body), c.reply) << c.command;
  }
  // list_cards has no arguments in its row, so a payload that is not an object is never checked.
  auto listed = app.invoke("list_cards", "not an object");  // reads nothing of the payload
  EXPECT_TRUE(listed.ok);
  EXPECT_EQ(listed.body, "[]");
}

TEST(Bridge, ArgumentErrors) {
  TestApp app(install_echo);
  const std::string history = "invalid args `limit` for command `get_chat_history`: ";
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  // The message names the first failing key in row order: an empty payload for send_message
  // reports messagesJson, and one that has messagesJson reports apiKey. Integers must be JSON
  // integers within i64, so a string, 10.5, 10.0, null and 2^63 all fail. A payload that is not an
  // object reads as missing every key, and key lookup is case-sensitive.
  const Case cases[] = {
      {"get_chat_history", Json::object(),
       "invalid args `cardId` for command `get_chat_history`: command get_chat_history missing required key cardId"},
      {"get_chat_history", {{"cardId", "c"}, {"limit", "10"}}, history + "invalid type: string \"10\", expected i64"},
      {"get_chat_history",
       {{"cardId", "c"}, {"limit", 10.5}},
       history + "invalid type: floating point `10.5`, expected i64"},
      {"get_chat_history",
       {{"cardId", "c"}, {"limit", 10.0}},
       history + "invalid type: floating point `10.0`, expected i64"},
      {"get_chat_history",
       {{"cardId", "c"}, {"limit", 9223372036854775808ull}},
       history + "invalid value: integer `9223372036854775808`, expected i64"},
      {"get_chat_history", {{"cardId", "c"}, {"limit", nullptr}}, history + "invalid type: null, expected i64"},
      {"load_card",
       {{"cardId", nullptr}},
       "invalid args `cardId` for command `load_card`: invalid type: null, expected a string"},
      {"load_card",
       {{"cardId", 5}},
       "invalid args `cardId` for command `load_card`: invalid type: integer `5`, expected a string"},
      {"load_card",
       {{"cardId", {{"a", 1}}}},
       "invalid args `cardId` for command `load_card`: invalid type: map, expected a string"},
      {"load_card", Json::array({"c"}),
       "invalid args `cardId` for command `load_card`: command load_card missing required key cardId"},
      {"load_card", "cardId",
       "invalid args `cardId` for command `load_card`: command load_card missing required key cardId"},
      {"load_card",
       {{"CardId", "c"}},
       "invalid args `cardId` for command `load_card`: command load_card missing required key cardId"},
      {"update_asset_tags",
       {{"cardId", "c"}, {"assetId", "a"}, {"tags", Json::object()}},
       "invalid args `tags` for command `update_asset_tags`: invalid type: map, expected a sequence"},
      {"update_asset_tags",
       {{"cardId", "c"}, {"assetId", "a"}, {"tags", {"x", 5}}},
       "invalid args `tags` for command `update_asset_tags`: invalid type: integer `5`, expected a string"},
      {"export_card",
       {{"cardId", "c"}, {"includeHistory", "true"}},
       "invalid args `includeHistory` for command `export_card`: invalid type: string \"true\", expected a boolean"},
      {"send_message",
       {{"messagesJson", "[]"}},
       "invalid args `apiKey` for command `send_message`: command send_message missing required key apiKey"},
      {"send_message", Json::object(),
       "invalid args `messagesJson` for command `send_message`: command send_message missing required key "
       "messagesJson"},
      {"regenerate_last", Json::object(),
       "invalid args `cardId` for command `regenerate_last`: command regenerate_last missing required key cardId"},
  };
  for (const auto& c : cases) {
    auto r = app.invoke(c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.body, c.error) << c.args.dump();
  }
}

TEST(Bridge, ReplyEncoding) {
  // The text covers the short JSON escapes, NUL, a control character, non-ASCII text, "/", DEL,
  // U+2028 and the invalid byte 0xff.
  std::string text =
      "q\" b\\ nl\n tab\t cr\r bs\b ff\f nul" + std::string(1, '\0') + " us\x1f 中文 / del\x7f ls\u2028 bad\xff!";
  TestApp app([&](Router& router, Logger&) {
    router.add("load_card", [&](Call&) -> Outcome { return Reply::text(text); });
    router.add("get_assets_total_size", [](Call&) -> Outcome { return Reply::number(UINT64_MAX); });
    router.add("test_world_book_trigger", [](Call&) -> Outcome { return Reply::boolean(true); });
    router.add("get_settings", [](Call&) -> Outcome { return Reply::record(R"({"a":[1,"x"]})"); });
    router.add("delete_asset", [](Call&) -> Outcome { return Reply::null(); });
    router.add("save_card", [](Call&) -> Outcome { return std::unexpected("保存失败: \"原样\"\n"); });
  });
  struct Case {
    const char* command;
    Json args;
    bool ok;
    std::string body;
  };
  const Json no_args = Json::object();
  const Case cases[] = {
      {"load_card",
       {{"cardId", "c"}},
       true,
       "\"q\\\" b\\\\ nl\\n tab\\t cr\\r bs\\b ff\\f nul\\u0000 us\\u001f 中文 / del\x7f ls\u2028 bad\uFFFD!\""},
      {"get_assets_total_size", {{"cardId", "c"}}, true, "18446744073709551615"},
      {"test_world_book_trigger",
       {{"testText", ""}, {"keywordsJson", ""}, {"mode", ""}, {"regexEnabled", true}, {"regexPattern", ""}},
       true,
       "true"},
      {"get_settings", no_args, true, R"({"a":[1,"x"]})"},
      {"delete_asset", {{"cardId", "c"}, {"assetId", "a"}}, true, "null"},
      {"save_card", {{"cardJson", "{}"}}, false, "保存失败: \"原样\"\n"},
  };
  for (const auto& c : cases) {
    auto r = app.invoke(c.command, c.args);
    EXPECT_EQ(r.ok, c.ok) << c.command;
    EXPECT_EQ(r.body, c.body) << c.command;
  }
}

TEST(Bridge, AbnormalEndsAreAnswered) {
  TestApp app([](Router& router, Logger&) {
    // The row for get_assets_total_size says number, so this text reply becomes a failure instead
    // of being sent.
    router.add("get_assets_total_size", [](Call&) -> Outcome { return Reply::text("5"); });
    router.add("load_card", [](Call&) -> Outcome { throw std::runtime_error("boom"); });
    // Throwing something that is not a std::exception still gives an answer, with a generic
    // message.
    router.add("get_asset", [](Call&) -> Outcome { throw 42; });
    // Asking for the db from a row that does not declare it fails the whole call with "takes no
    // db"; the handler's null reply is never sent.
    router.add("delete_asset", [](Call& call) -> Outcome {
      (void)call.db();  // not in its row
      return Reply::null();
    });
  });
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"get_assets_total_size",
       {{"cardId", "c"}},
       "命令执行失败: command get_assets_total_size answered a text where its row says number"},
      {"load_card", {{"cardId", "c"}}, "命令执行失败: boom"},
      {"get_asset", {{"cardId", "c"}, {"assetId", "a"}}, "命令执行失败: unknown exception"},
      {"delete_asset", {{"cardId", "c"}, {"assetId", "a"}}, "命令执行失败: command delete_asset takes no db"},
  };
  for (const auto& c : cases) {
    auto r = app.invoke(c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command;
    EXPECT_EQ(r.body, c.error);
  }
}

TEST(Bridge, ThrowWhileHoldingLockPoisonsDb) {
  TestApp app([](Router& router, Logger&) {
    router.add("delete_card", [](Call& call) -> Outcome {
      // A failed lock is returned unchanged, which is how the poisoned-lock message reaches the
      // caller.
      auto guard = call.db().lock();
      if (!guard) return std::unexpected(guard.error());
      if (call.text("cardId") == "throw") throw std::runtime_error("inside");
      if (call.text("cardId") == "fail") return std::unexpected("删除卡片元数据失败: x");
      return Reply::null();
    });
  });
  // An error returned normally leaves the lock usable, as the successful call right after shows.
  EXPECT_EQ(app.invoke("delete_card", {{"cardId", "fail"}}).body, "删除卡片元数据失败: x");
  EXPECT_TRUE(app.invoke("delete_card", {{"cardId", "ok"}}).ok);
  // A throw while the guard is held poisons the db, and every later lock fails with a message that
  // quotes the first exception; the loop checks twice to show that the poisoning persists.
  EXPECT_EQ(app.invoke("delete_card", {{"cardId", "throw"}}).body, "命令执行失败: inside");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(app.invoke("delete_card", {{"cardId", "ok"}}).body,
              "数据库锁定失败: poisoned lock: another task failed inside");
}

TEST(Bridge, UnregisteredStateIsABug) {
  // The call fails although this handler never calls db(), so the bridge looks up the state before
  // the handler runs rather than on first use.
  StateRegistry empty;
  Router router;
  router.add("delete_card", [](Call&) -> Outcome { return Reply::null(); });
  auto fifo = std::make_shared<Fifo>();
  invoke_command(router, empty, Invocation{"delete_card", {{"cardId", "c"}}, nullptr, Responder(fifo, "1")});
  std::vector<Delivery> got;
  // The answer may arrive after invoke_command returns, so deliveries are gathered until the fifo
  // is idle instead of read once.
  fifo->drain_until_idle([&](Delivery& d) { got.push_back(d); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].body.starts_with("命令执行失败: state not registered")) << got[0].body;
}

TEST(Bridge, WriteLogAnswersBeforeDispatchReturns) {
  TestApp app;  // the real handlers
  auto fifo = std::make_shared<Fifo>();
  // The level "wArN" is accepted regardless of case and written as WARN to logs/error.log.
  Invocation call{"write_log", {{"level", "wArN"}, {"message", "a"}}, nullptr, Responder(fifo, "w")};
  ASSERT_TRUE(dispatch_command(app.router(), app.state(), call));
  // The fifo is drained with no waiting: because the row runs at once, the answer is already
  // queued when dispatch returns.
  auto queued = fifo->drain();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].kind, Delivery::Kind::kOk);
  EXPECT_EQ(queued[0].call, "w");
  EXPECT_EQ(queued[0].body, "null");
  auto log = testing::read_file(app.root() / "logs/error.log").value();
  EXPECT_TRUE(log.ends_with("] [WARN] a\n")) << log;

  // debug is not among the accepted levels, and its rejection comes back as the call's error body.
  auto bad = app.invoke("write_log", {{"level", "debug"}, {"message", "a"}});
  EXPECT_EQ(bad.body, "未知的日志级别: debug");
  auto missing = app.invoke("write_log", {{"level", "INFO"}});
  EXPECT_EQ(missing.body,
            "invalid args `message` for command `write_log`: command write_log missing required key message");
}

TEST(Bridge, BlockedCallsDelayNoOther) {
  constexpr int kBlocked = 64;  // more than any fixed pool would have
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  // The latch opens only when all 64 handlers are running at the same time, so each holds its own
  // thread while the quick call is started.
  std::latch started(kBlocked);
  TestApp app([&](Router& router, Logger&) {
    router.add("load_card", [&](Call&) -> Outcome {
      started.count_down();
      open.wait();
      return Reply::text("late");
    });
    router.add("get_app_paths", [](Call&) -> Outcome { return Reply::record("{}"); });
  });
  for (int i = 0; i < kBlocked; ++i) app.start("load_card", {{"cardId", "c"}}, "blocked-" + std::to_string(i));
  started.wait();
  // Started after every blocked call is running, this call must still be answered first.
  app.start("get_app_paths", Json::object(), "quick");
  auto first = app.wait_deliveries();
  EXPECT_EQ(first.size(), 1u);  // EXPECT, not ASSERT: the gate must open before the app waits
  EXPECT_EQ(first.front().call, "quick");
  // All 64 blocked calls still count as in flight until the gate opens.
  EXPECT_EQ(app.fifo().in_flight(), static_cast<std::size_t>(kBlocked));
  gate.set_value();
  std::set<std::string> answered;
  for (const auto& d : app.collect()) {
    EXPECT_EQ(d.body, "\"late\"");
    // A second answer for the same call would fail the insert, so each blocked call is answered
    // exactly once.
    EXPECT_TRUE(answered.insert(d.call).second) << "answered twice: " << d.call;
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kBlocked));
}

TEST(Bridge, EventsArriveBeforeTheReply) {
  // 10,000 events from inside one handler must all reach the caller, each in the order it was
  // emitted, ahead of the reply.
  constexpr int kEvents = 10'000;
  TestApp app([](Router& router, Logger&) {
    router.add("send_message", [](Call& call) -> Outcome {
      for (int i = 0; i < kEvents; ++i)
        call.window().emit("chat-stream", fmt::format(R"({{"type":"delta","content":"{}"}})", i));
      return Reply::text("done");
    });
  });
  Json args = {{"messagesJson", "[]"}, {"apiKey", "k"}, {"apiBaseUrl", "u"}, {"modelName", "m"}, {"cardId", "c"}};
  auto r = app.invoke("send_message", args);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.body, "\"done\"");
  ASSERT_EQ(r.events.size(), static_cast<std::size_t>(kEvents));
  for (int i = 0; i < kEvents; ++i) {
    ASSERT_EQ(r.events[i].name, "chat-stream");
    ASSERT_EQ(r.events[i].payload, fmt::format(R"({{"type":"delta","content":"{}"}})", i));
  }
}

TEST(Responder, AnswersOnceAndNeverHangs) {
  auto fifo = std::make_shared<Fifo>();
  {
    // The moved-from responder counts as answered, so its destructor sends nothing; the first
    // resolve wins and the later reject is dropped.
    Responder r(fifo, "a");
    Responder moved = std::move(r);
    EXPECT_TRUE(r.answered());
    moved.resolve("1");
    moved.reject("ignored");
    // Destroyed without answering, this responder sends an error for "b", so no caller waits
    // forever; afterwards nothing is left in flight.
    Responder dropped(fifo, "b");
  }
  auto got = fifo->drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].call, "a");
  EXPECT_EQ(got[0].body, "1");
  EXPECT_EQ(got[1].call, "b");
  EXPECT_EQ(got[1].kind, Delivery::Kind::kErr);
  EXPECT_EQ(fifo->in_flight(), 0u);
}

TEST(Fifo, WakesWhenTurningNonEmpty) {
  int wakes = 0;
  // The wake callback runs only when the fifo goes from empty to non-empty: two pushes give one
  // wake, and a push after the drain wakes again.
  Fifo fifo([&] { ++wakes; });
  fifo.push({Delivery::Kind::kEvent, "", "e", "1"});
  fifo.push({Delivery::Kind::kEvent, "", "e", "2"});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(fifo.drain().size(), 2u);
  fifo.push({Delivery::Kind::kEvent, "", "e", "3"});
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace velmora
