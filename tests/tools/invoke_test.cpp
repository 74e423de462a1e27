/*
 * Tests velmora-invoke in two ways. In-process tests call invoke_once and serve_ipc on a TestApp
 * with stub commands, and other tests run the built binary with run_process against a temporary
 * data root. A one-shot call prints EVENT lines, then one OK or ERR line, and exits 0 or 1; usage
 * errors exit 2 and a failed set-up exits 101. The IPC form reads one JSON request per line and
 * answers each by id. Several tests check that the secret key appears in no output.
 */
#include "invoke.h"

#include <condition_variable>
#include <map>
#include <regex>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/app.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora::tools {
namespace {

using Json = nlohmann::json;
using testing::TestApp;

// Tests that pass this key then search the output and error text for it.
const char kSecret[] = "sk-never-echo-this";

// send_message streams three events and answers; load_card fails; get_app_paths answers a record.
void install_stubs(Router& router, Logger&) {
  // The emits run before the reply, so their EVENT lines must come before the final OK line.
  router.add("send_message", [](Call& call) -> Outcome {
    for (int i = 0; i < 3; ++i)
      call.window().emit("chat-stream", fmt::format(R"({{"type":"delta","content":"{}"}})", i));
    return Reply::text("done");
  });
  router.add("load_card",
             [](Call& call) -> Outcome { return std::unexpected("读取卡片文件失败: " + call.text("cardId")); });
  router.add("get_app_paths", [](Call&) -> Outcome { return Reply::record(R"({"appDataDir":"/x"})"); });
}

TEST(InvokeOnce, WritesEventsThenOneFinalLine) {
  TestApp app(install_stubs);
  std::string out;
  auto write = [&](std::string_view line) { out += line; };
  Json args = {{"messagesJson", "[]"}, {"apiKey", kSecret}, {"apiBaseUrl", "u"}, {"modelName", "m"}, {"cardId", "c"}};
  EXPECT_EQ(invoke_once(app.router(), app.state(), "send_message", args, write), kExitOk);
  EXPECT_EQ(out,
            "EVENT chat-stream {\"type\":\"delta\",\"content\":\"0\"}\n"
            "EVENT chat-stream {\"type\":\"delta\",\"content\":\"1\"}\n"
            "EVENT chat-stream {\"type\":\"delta\",\"content\":\"2\"}\n"
            "OK \"done\"\n");
  out.clear();
  // The newline inside the card id is printed as it is, so this ERR output spans two lines.
  EXPECT_EQ(invoke_once(app.router(), app.state(), "load_card", {{"cardId", "a\nb"}}, write), kExitErr);
  EXPECT_EQ(out, "ERR 读取卡片文件失败: a\nb\n");
  out.clear();
  EXPECT_EQ(invoke_once(app.router(), app.state(), "nope", Json::object(), write), kExitErr);
  EXPECT_EQ(out, "ERR Command nope not found\n");
}

TEST(IpcLine, Forms) {
  struct Case {
    Delivery d;
    const char* line;
  };
  // The id is raw JSON text inserted unquoted: "7" gives a number, "\"a\"" a string and "null"
  // null. An ok payload is embedded as JSON, while err text is escaped as a JSON string.
  const Case cases[] = {
      {{Delivery::Kind::kEvent, "", "chat-stream", R"({"type":"done"})"},
       "{\"event\":\"chat-stream\",\"payload\":{\"type\":\"done\"}}\n"},
      {{Delivery::Kind::kOk, "7", "", "null"}, "{\"id\":7,\"ok\":null}\n"},
      {{Delivery::Kind::kOk, "\"a\"", "", "\"x\""}, "{\"id\":\"a\",\"ok\":\"x\"}\n"},
      {{Delivery::Kind::kErr, "null", "", "失败: \"q\"\n"}, "{\"id\":null,\"err\":\"失败: \\\"q\\\"\\n\"}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc_line(c.d), c.line);
}

TEST(InvokeOptions, Parsing) {
  using V = std::vector<std::string_view>;
  auto ok = parse_invoke_options(V{"write_log", "{}"});
  ASSERT_TRUE(ok.has_value());
  EXPECT_FALSE(ok->ipc);
  EXPECT_EQ(ok->command, "write_log");
  EXPECT_EQ(ok->args, "{}");
  // --ipc alone is accepted. No arguments, a command after --ipc, an unknown flag or three
  // positional arguments all fail, and the error text must not quote them.
  EXPECT_TRUE(parse_invoke_options(V{"--ipc"})->ipc);
  EXPECT_FALSE(parse_invoke_options(V{"list_cards"})->args.has_value());
  for (const V& bad : {V{}, V{"--ipc", "x"}, V{"--frobnicate", "x"}, V{"a", "b", kSecret}}) {
    auto r = parse_invoke_options(bad);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().find(kSecret), std::string::npos);
  }
}

TEST(InvokeArgs, Sources) {
  testing::TempDir dir;
  testing::write_file(dir / "args.json", R"({"cardId":"from file"})");
  // With no ARGS the result is an empty object, inline text is parsed directly, and @ names a
  // file. The bad text is 30 unterminated bytes, so the error points at byte 31, just past its
  // end, without quoting the key.
  EXPECT_EQ(load_invoke_args(std::nullopt).value(), Json::object());
  EXPECT_EQ(load_invoke_args(R"({"a":1})").value(), Json({{"a", 1}}));
  EXPECT_EQ(load_invoke_args("@" + (dir / "args.json")).value(), Json({{"cardId", "from file"}}));
  auto bad = load_invoke_args(std::string(R"({"apiKey":")") + kSecret + "\"");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "ARGS is not valid JSON (parse error at byte 31)");
  EXPECT_EQ(load_invoke_args("@" + (dir / "missing")).error(),
            "cannot read " + (dir / "missing") + ": No such file or directory");
}

// Two calls that each wait (bounded) for the other to start: both see "together" only when
// they run concurrently.
struct Rendezvous {
  // Guards `arrived` and is the mutex the condition variable waits with.
  std::mutex mutex;
  std::condition_variable cv;
  int arrived = 0;
  // Counts its own arrival, wakes the other caller, then waits up to 30 seconds for two arrivals.
  // If the calls run one after the other, the first times out and returns false, while the second
  // finds two arrivals at once and returns true.
  bool meet() {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrived;
    cv.notify_all();
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return arrived >= 2; });
  }
};

TEST(ServeIpc, ConcurrentRequestsAnsweredOnceById) {
  Rendezvous rendezvous;
  TestApp app([&](Router& router, Logger& logger) {
    install_stubs(router, logger);
    // Both get_asset requests answer "together" only when serve_ipc runs them at the same time.
    // Running requests one by one would make the first answer "alone".
    router.add("get_asset", [&](Call&) -> Outcome { return Reply::text(rendezvous.meet() ? "together" : "alone"); });
  });
  // The input holds the two get_asset calls, a failing command, a blank line, an unknown command,
  // a non-string cmd, an unterminated line containing the key, a non-object line and null args.
  // That is eight non-blank lines, and the blank line gets no answer.
  std::string input = R"({"id":1,"cmd":"get_asset","args":{"cardId":"c","assetId":"a"}})"
                      "\n"
                      R"({"id":"two","cmd":"get_asset","args":{"cardId":"c","assetId":"b"}})"
                      "\n"
                      R"({"id":3,"cmd":"load_card","args":{"cardId":"x"}})"
                      "\n"
                      "\n"
                      R"({"id":4,"cmd":"nope"})"
                      "\n"
                      R"({"id":5,"cmd":7,"args":{"apiKey":"sk-never-echo-this"}})"
                      "\n"
                      R"({"id":6,"cmd":"load_card","args":{"apiKey":"sk-never-echo-this")"
                      "\n"
                      "[1]\n"
                      R"({"id":8,"cmd":"get_app_paths","args":null})"
                      "\n";
  std::FILE* in = ::fmemopen(input.data(), input.size(), "r");
  std::vector<std::string> lines;
  serve_ipc(app.router(), app.state(), in, [&](std::string_view line) { lines.emplace_back(line); });
  std::fclose(in);

  std::map<std::string, std::string> answers;  // id -> line
  for (const auto& line : lines) {
    auto j = Json::parse(line);
    // Answers are keyed by the id's JSON text, so 1 and "two" stay distinct. The two invalid lines
    // share "null", the only key allowed to repeat.
    std::string id = j.at("id").dump();
    EXPECT_TRUE(answers.emplace(id, line).second || id == "null") << "answered twice: " << line;
  }
  std::map<std::string, std::string> expected = {
      {"1", "{\"id\":1,\"ok\":\"together\"}\n"},
      {"\"two\"", "{\"id\":\"two\",\"ok\":\"together\"}\n"},
      {"3", "{\"id\":3,\"err\":\"读取卡片文件失败: x\"}\n"},
      {"4", "{\"id\":4,\"err\":\"Command nope not found\"}\n"},
      {"5", "{\"id\":5,\"err\":\"invalid request: \\\"cmd\\\" must be a string\"}\n"},
      {"8", "{\"id\":8,\"ok\":{\"appDataDir\":\"/x\"}}\n"},
      {"null", ""},  // checked below: two invalid lines without an id
  };
  for (const auto& [id, line] : expected) {
    ASSERT_TRUE(answers.contains(id)) << id;
    if (!line.empty()) {
      EXPECT_EQ(answers[id], line);
    }
  }
  EXPECT_EQ(lines.size(), 8u);  // 6 and [1] both answer with id null
  for (const auto& line : lines) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

// The built tool, as a developer runs it.
struct ToolRun : ::testing::Test {
  // Each test gets a fresh data root, and run() passes its folder to the child as XDG_DATA_HOME.
  testing::TempDataRoot home;
  testing::ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), VELMORA_INVOKE_BINARY);
    return testing::run_process(args, {{"XDG_DATA_HOME", home.home()}}, input);
  }
};

TEST_F(ToolRun, OneCall) {
  testing::TempDir dir;
  testing::write_file(dir / "args.json", R"({"level":"error","message":"from file"})");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // "wArN" is accepted, so level names are matched without regard to case, but "debug" is refused.
  // Without args, the key check names the missing key. Command names are matched with case.
  const Case cases[] = {
      {{"write_log", R"({"level":"wArN","message":"a"})"}, 0, "OK null\n"},
      {{"write_log", "@" + (dir / "args.json")}, 0, "OK null\n"},
      {{"write_log", R"({"level":"debug","message":"a"})"}, 1, "ERR 未知的日志级别: debug\n"},
      {{"write_log"},
       1,
       "ERR invalid args `level` for command `write_log`: command write_log missing required key level\n"},
      {{"list_cards"}, 0, "OK []\n"},
      {{"Write_log", "{}"}, 1, "ERR Command Write_log not found\n"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out, c.out);
  }
  // Each of the six runs appends its own start-up INFO line. The regex allows only the WARN and
  // ERROR lines of the first two runs after their start-up lines, so the failed calls add nothing
  // else.
  auto log = testing::read_file(home / "logs/error.log").value_or("");
  static const std::regex lines(
      R"(\[[-0-9: ]+\] \[INFO\] 日志系统已初始化\n\[[-0-9: ]+\] \[WARN\] a\n(\[[-0-9: ]+\] \[INFO\] 日志系统已初始化\n)+\[[-0-9: ]+\] \[ERROR\] from file\n(\[[-0-9: ]+\] \[INFO\] 日志系统已初始化\n)+)");
  EXPECT_TRUE(std::regex_match(log, lines)) << log;
}

TEST_F(ToolRun, UsageErrorsNeverEchoArgs) {
  // The args are unterminated JSON holding the key. Each list is a usage error: no command, bad
  // JSON args, a third argument, or an argument after --ipc.
  const std::string secret_args = std::string(R"({"apiKey":")") + kSecret + "\"";  // not valid JSON
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"test_api_connection", secret_args}, {"a", "{}", secret_args}, {"--ipc", secret_args}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("velmora-invoke: ")) << r.err;
    EXPECT_EQ(r.err.find(kSecret), std::string::npos) << r.err;
  }
}

TEST_F(ToolRun, IpcAnswersEachRequestById) {
  std::string input;
  // The whole output is compared as one string, so answers must also come back in input order.
  for (int i = 0; i < 5; ++i)
    input += fmt::format(R"({{"id":{},"cmd":"write_log","args":{{"level":"info","message":"m{}"}}}})", i, i) + "\n";
  input += R"({"id":"x","cmd":"no_such_command","args":{}})"
           "\n";
  input += "not json\n";
  auto r = run({"--ipc"}, input);
  EXPECT_EQ(r.status, 0);
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += fmt::format(R"({{"id":{},"ok":null}})", i) + "\n";
  expected += R"({"id":"x","err":"Command no_such_command not found"})"
              "\n";
  expected += R"({"id":null,"err":"invalid request: parse error at byte 2"})"
              "\n";
  EXPECT_EQ(r.out, expected);
}

// nlohmann reports a number beyond the double range by an exception apart from its parse
// errors; each such request is answered and the calls around it still answer.
TEST_F(ToolRun, NumbersOutOfRangeAreAnswered) {
  const std::string secret = std::string(R"("apiKey":")") + kSecret + "\"";
  // The out-of-range number sits inside args, in the id itself, in a list after the key, or in an
  // ignored top-level field. Each line is refused with id null, even the two that name an id
  // before the bad number.
  const std::string out_of_range[] = {
      R"({"id":2,"cmd":"list_cards","args":{"zzz":1e400}})",
      R"({"id":1e400,"cmd":"list_cards"})",
      R"({"cmd":"list_cards","id":3,"args":{)" + secret + R"(,"n":[-1e999]}})",
      R"({"id":4,"cmd":"get_app_paths","ignored":-1e999})",
  };
  std::string input = R"({"id":1,"cmd":"list_cards"})"
                      "\n";
  for (const std::string& line : out_of_range) input += line + "\n";
  input += R"({"id":5,"cmd":"list_cards"})"
           "\n";
  auto r = run({"--ipc"}, input);
  EXPECT_EQ(r.status, 0);
  // The multiset compares lines without regard to order but still counts the four identical
  // refusals.
  std::multiset<std::string> lines;
  for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.insert(r.out.substr(start, end - start));
  const std::string refused = R"({"id":null,"err":"invalid request: number out of range"})";
  EXPECT_EQ(lines, (std::multiset<std::string>{R"({"id":1,"ok":[]})", R"({"id":5,"ok":[]})", refused, refused, refused,
                                               refused}));

  testing::TempDir dir;
  testing::write_file(dir / "args.json", "{" + secret + R"(,"x":1e400})");
  // In one-shot form the same numbers are usage errors: exit 2, empty standard output, and the
  // reason followed by the usage text. The reason names either inline ARGS or the ARGS file
  // without quoting either.
  const std::pair<std::vector<std::string>, std::string> one_shot[] = {
      {{"get_app_paths", R"({"x":1e400})"}, "ARGS is not valid JSON (number out of range)"},
      {{"get_app_paths", "{" + secret + R"(,"x":[-1e999]})"}, "ARGS is not valid JSON (number out of range)"},
      {{"get_app_paths", "@" + (dir / "args.json")}, "the ARGS file is not valid JSON (number out of range)"},
  };
  for (const auto& [args, why] : one_shot) {
    auto once = run(args);
    EXPECT_EQ(once.status, 2) << why;
    EXPECT_EQ(once.out, "");
    EXPECT_EQ(once.err, "velmora-invoke: " + why + "\n" + invoke_usage());
  }
}

TEST_F(ToolRun, FatalSetUpExits101) {
  // A data.db made of 2048 'j' bytes makes database set-up fail, so the tool exits 101 with the
  // quoted reason on standard error.
  ASSERT_EQ(::mkdir(home.root().c_str(), 0700), 0);
  testing::write_file(home / "data.db", std::string(2048, 'j'));
  auto r = run({"write_log", R"({"level":"info","message":"a"})"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "初始化数据库失败: \"启用 WAL 模式失败: file is not a database\"\n");
  ASSERT_EQ(::unlink((home / "data.db").c_str()), 0);
  // The first run made the cards folder before failing. With data.db gone and cards replaced by an
  // empty file, the --ipc run fails while creating the app folders and still exits 101.
  ASSERT_EQ(::rmdir((home / "cards").c_str()), 0);  // made by the first run
  testing::write_file(home / "cards", "");
  r = run({"--ipc"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err, "初始化应用目录失败: \"创建目录失败 " + (home / "cards") + ": File exists\"\n");
}

}  // namespace
}  // namespace velmora::tools
