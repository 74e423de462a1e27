// ai_translate through the bridge against the fake provider.
#include "commands/i18n.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <fmt/format.h>

#include "core/state.h"
#include "db/settings_queries.h"
#include "json/document.h"
#include "support/app.h"
#include "support/fake_provider/fake_provider.h"
#include "support/process.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::FakeProvider;
using testing::Framing;
using testing::read_file;
using testing::ScriptedResponse;
using testing::Step;
using testing::TestApp;
using testing::write_file;

// API key given to the test model. Several tests check that no error text or program output
// contains it.
constexpr char kKey[] = "sk-test-secret";
// Earlier contents of the French pack. Tests compare the file with this afterwards to show that a
// refused or failed translation leaves the old pack in place.
constexpr char kOldPack[] = "{\"old\":\"pack\"}";

// Builds one compact model entry with zeroed prices and statistics, so a test only chooses the id,
// key, base URL and model name.
std::string model_json(std::string_view id, std::string_view key, std::string_view base, std::string_view name) {
  Json m = {{"modelId", id},
            {"alias", ""},
            {"apiKey", key},
            {"apiBaseUrl", base},
            {"modelName", name},
            {"inputPricePerMillion", 0},
            {"outputPricePerMillion", 0},
            {"contextWindowSize", 0},
            {"enableAdvancedTokenStats", false}};
  return m.dump();
}

// `models` is spliced in as raw JSON array text, while `default_id` is placed inside quotes.
// Doubled braces are fmt escapes that produce literal braces.
std::string settings_json(const std::string& models, std::string_view default_id) {
  return fmt::format(
      R"({{"models":{},"defaultModelId":"{}","defaultStmMaxLength":200,"defaultLtmMaxLength":500,)"
      R"("defaultStmMaxCount":5,"defaultConsolidationCycle":5,"language":"zh-CN","theme":"dark",)"
      R"("accentColorDark":"#00D4FF","accentColorLight":"#0099CC","autoSaveEnabled":true,)"
      R"("autoSaveIntervalSeconds":30,"performanceMode":false,"defaultContextHistoryRounds":10,)"
      R"("customPresetModules":[],"hiddenPresetModuleIds":[],"imageGenModels":[],"defaultImageGenModel":""}})",
      models, default_id);
}

// A 2xx answer whose message content is `content`.
ScriptedResponse answer(std::string_view content, int status = 200) {
  ScriptedResponse r;
  r.status = status;
  r.framing = Framing::kContentLength;
  // Follows the chat-completion shape, choices[0].message.content. The content is stored as a JSON
  // string, so quotes inside it are escaped in the body.
  Json body = {{"id", "c1"},
               {"choices", Json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}})}};
  r.steps = {Step::write(body.dump())};
  return r;
}

ScriptedResponse raw(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
  ScriptedResponse r;
  r.status = status;
  r.framing = Framing::kContentLength;
  r.headers = std::move(headers);
  // An empty body adds no write step, so the reply carries no body bytes. The raw(200, "") case
  // relies on this to hand the parser nothing.
  if (!body.empty()) r.steps = {Step::write(std::move(body))};
  return r;
}

struct TranslateTest : ::testing::Test {
  FakeProvider fake;
  TestApp app;
  // Non-static members are initialized in declaration order, so `app` must be declared before this
  // line, which reads its root.
  const std::string folder = app.root() / "i18n";
  std::string file(std::string_view code) const { return folder + "/" + std::string(code) + ".json"; }

  void SetUp() override { use_model(kKey, fake.base_url()); }

  // A fatal ASSERT inside a helper only returns from the helper. The calling test keeps running
  // after a failed update.
  void update(const std::string& models, std::string_view default_id = "") {
    auto r = app.invoke("update_settings", {{"settingsJson", settings_json(models, default_id)}});
    ASSERT_TRUE(r.ok) << r.body;
  }
  void use_model(std::string_view key, std::string_view base, std::string_view name = "gpt-x") {
    update("[" + model_json("m1", key, base, name) + "]", "m1");
  }
  testing::InvokeResult translate(std::string_view texts, std::string_view lang = "fr") {
    return app.invoke("ai_translate", {{"textsJson", texts}, {"targetLang", lang}});
  }
  std::string translate_err(std::string_view texts, std::string_view lang = "fr") {
    auto r = translate(texts, lang);
    EXPECT_FALSE(r.ok) << r.body;
    return r.body;
  }
};

TEST_F(TranslateTest, TheRequestIsExact) {
  const std::string texts = "{\n  \"b.title\": \"标题\",\n  \"a.ok\": \"确定 \\\"{n}\\\"\"\n}";
  fake.script(answer("{\"b.title\":\"タイトル\"}"));
  auto r = translate(texts, "日本語");
  ASSERT_TRUE(r.ok) << r.body;
  ASSERT_EQ(fake.request_count(), 1u);
  const auto req = fake.requests()[0];
  // The request body is compared byte for byte. Its keys come out in alphabetical order, and the
  // texts are embedded exactly as sent, keeping b.title before a.ok and keeping the escapes,
  // rather than being parsed and rewritten.
  EXPECT_EQ(req.body,
            R"({"max_tokens":4096,"messages":[{"content":"请将以下 JSON 中的所有值翻译为日本語，保持 key 不变，只翻译 )"
            R"(value。\n返回纯 JSON 格式，不要包含任何其他文字。\n\n{\n  \"b.title\": \"标题\",\n  \"a.ok\": )"
            R"(\"确定 \\\"{n}\\\"\"\n}","role":"user"}],"model":"gpt-x","stream":false})");
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/v1/chat/completions");
  EXPECT_EQ(req.header("Authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(req.header("Content-Type"), "application/json");
  // The reply is a JSON string whose value is the model's JSON text.
  EXPECT_EQ(Json::parse(r.body), "{\"b.title\":\"タイトル\"}");
  // The pack is named after the target language exactly as passed in, here the non-ASCII name.
  EXPECT_EQ(read_file(file("日本語")), "{\"b.title\":\"タイトル\"}");
}

// Base URL normalization. A trailing slash or newline is dropped, an existing /v1 is not doubled,
// and any other path gets /v1 added. For example, base + "/api" is sent to
// /api/v1/chat/completions.
TEST_F(TranslateTest, EndpointPaths) {
  for (auto [suffix, path] : {std::pair{"/v1/", "/v1/chat/completions"},
                              {"/v1", "/v1/chat/completions"},
                              {"/api", "/api/v1/chat/completions"},
                              {"/v1\n", "/v1/chat/completions"}}) {
    use_model(kKey, fake.base_url() + suffix);
    fake.script(answer("{}"));
    ASSERT_TRUE(translate("{}").ok);
    EXPECT_EQ(fake.requests().back().path, path);
  }
}

TEST_F(TranslateTest, RefusalsSendNothingAndKeepThePack) {
  write_file(file("fr"), kOldPack);
  // Writes settings rows directly under the database lock, skipping update_settings, so a
  // malformed models value can be stored.
  auto set_rows = [&](db::SettingsMap rows) {
    auto guard = app.state().get<DbState>()->lock();
    ASSERT_TRUE(guard.has_value());
    ASSERT_TRUE(db::set_settings(guard->conn(), rows).has_value());
  };
  const std::string good = model_json("m1", kKey, fake.base_url(), "g");
  struct Case {
    std::function<void()> arrange;
    std::string texts, lang, error;
  };
  // The case of no models with texts "nope" expects the missing-model error, so the model check
  // runs before texts_json is parsed. A language code containing a dot, a slash or a NUL is
  // refused.
  const Case cases[] = {
      {[&] {}, "nope", "fr", "输入 texts_json 格式无效: "},
      {[&] {}, "[1]", "fr", "texts_json 必须是 JSON 对象（key-value 格式）"},
      {[&] {}, "{}", "pt.BR", "语言代码不能包含路径分隔符或点号"},
      {[&] {}, "{}", "a/b", "语言代码不能包含路径分隔符或点号"},
      {[&] {}, "{}", std::string("x\0", 2), "语言代码不能包含路径分隔符或点号"},
      {[&] { use_model("sk\nx", fake.base_url()); }, "{}", "fr", "翻译请求失败: invalid header value"},
      {[&] { use_model("sk\tx", fake.base_url()); }, "{}", "fr", "翻译请求失败: invalid header value"},
      {[&] { update("[]"); }, "{}", "fr", "未配置 AI 模型，请先在设置中添加模型"},
      {[&] { update("[]"); }, "nope", "fr", "未配置 AI 模型，请先在设置中添加模型"},
      {[&] {
         // The second entry lacks the required fields, so the whole models list fails to parse.
         set_rows({{"models", "[" + good + ",{\"modelId\":\"x\"}]"}});
       },
       "{}", "fr", "解析模型配置失败: "},
      {[&] {
         set_rows({{"models", ""}});
       },
       "{}", "fr", "解析模型配置失败: "},
  };
  // The model is reset before each arrange step, so changes from one case do not carry into the
  // next.
  for (const Case& c : cases) {
    use_model(kKey, fake.base_url());
    c.arrange();
    std::string error = translate_err(c.texts, c.lang);
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    // No error may contain the key's "sk" prefix. This includes the cases where the key itself
    // holds a newline or a tab.
    EXPECT_EQ(error.find("sk"), std::string::npos) << error;
  }
  // An empty base URL and a non-HTTP scheme both fail while the request is being built.
  for (const char* base : {"", "ftp://h"}) {
    use_model(kKey, base);
    EXPECT_TRUE(translate_err("{}").starts_with("翻译请求失败: ")) << base;
  }
  // Across every refusal above, the fake provider received nothing.
  EXPECT_EQ(fake.request_count(), 0u);
  EXPECT_EQ(read_file(file("fr")), kOldPack);
}

TEST_F(TranslateTest, APoisonedLockSendsNothing) {
  auto db = app.state().get<DbState>();
  try {
    // The guard is still alive when the exception unwinds. Destroying it during unwinding leaves
    // the lock poisoned for the translate call below.
    auto guard = db->lock();
    throw std::runtime_error("a task failed inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(translate_err("{}"), "数据库锁定失败: poisoned lock: another task failed inside");
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST_F(TranslateTest, TransportAndStatusFailuresKeepThePack) {
  write_file(file("fr"), kOldPack);
  struct Case {
    ScriptedResponse response;
    std::string error;
  };
  // Status mapping under test. 401 has its own message, while 402 and 429 share one. 5xx codes
  // show the status line, and 599 has no reason phrase. Other 4xx codes add the body. A 200 that
  // is not JSON reports the parser position. A first choice without string content gives the
  // format error, and content with no object gives the extraction error.
  Case cases[] = {
      {raw(401, "{}"), "API Key 无效或已过期"},
      {raw(402, "{}"), "API 额度不足或请求过于频繁"},
      {raw(429, "{}"), "API 额度不足或请求过于频繁"},
      {raw(503, "down"), "AI 服务暂时不可用 (503 Service Unavailable)"},
      {raw(599, "down"), "AI 服务暂时不可用 (599 <unknown status code>)"},
      {raw(404, "no such model"), "翻译请求失败 (404 Not Found): no such model"},
      {raw(400, "\xC4\xE3\xBA\xC3", {{"Content-Type", "text/plain; charset=gbk"}}),
       "翻译请求失败 (400 Bad Request): 你好"},
      {raw(200, "not json"), "解析 AI 响应失败: expected ident at line 1 column 2"},
      {raw(200, ""), "解析 AI 响应失败: EOF while parsing a value at line 1 column 0"},
      {raw(200, R"({"choices":[]})"), "AI 响应格式异常：无法提取翻译内容"},
      {raw(200, R"({"choices":{"0":1}})"), "AI 响应格式异常：无法提取翻译内容"},
      {raw(200, R"({"choices":[{"text":"{}"}]})"), "AI 响应格式异常：无法提取翻译内容"},
      {raw(200, R"({"choices":[{"message":{"content":null}}]})"), "AI 响应格式异常：无法提取翻译内容"},
      {raw(200, R"({"choices":[{"message":{"content":5}}]})"), "AI 响应格式异常：无法提取翻译内容"},
      {answer("no object here"), "无法从 AI 响应中提取有效的 JSON"},
  };
  for (Case& c : cases) {
    fake.script(std::move(c.response));
    EXPECT_EQ(translate_err("{}"), c.error);
  }
  // The header promises 1000 bytes but far fewer are sent. The short read ends as a parse error,
  // not a transport error.
  ScriptedResponse lie = raw(200, R"({"choices":[)");
  lie.content_length = 1000;
  fake.script(std::move(lie));
  EXPECT_TRUE(translate_err("{}").starts_with("解析 AI 响应失败: "));
  EXPECT_EQ(read_file(file("fr")), kOldPack);
}

TEST_F(TranslateTest, NoResponse) {
  // Nothing listens on port 1 locally, so the connection fails before any request.
  use_model(kKey, "http://127.0.0.1:1");
  EXPECT_TRUE(translate_err("{}").starts_with("翻译请求失败: "));
  FakeProvider closer(FakeProvider::Mode::kRawSocket);
  closer.script({});  // no bytes: the connection closes with no head
  use_model(kKey, closer.base_url());
  EXPECT_TRUE(translate_err("{}").starts_with("翻译请求失败: "));
  // The raw server did receive the request, even though it answered nothing.
  EXPECT_EQ(closer.request_count(), 1u);
}

// Pairs of model content and stored pack. Surrounding whitespace, including U+3000, is trimmed.
// Code fences and surrounding prose are stripped. A missing closing brace is added, and a trailing
// member that was cut off mid-string or has no value is dropped.
TEST_F(TranslateTest, AnswerShapes) {
  const std::string cut_member = R"({"一":"中文文本","二":)";
  const std::pair<std::string, std::string> cases[] = {
      {" \n{\"a\":\"A\"}\u3000", "{\"a\":\"A\"}"},
      {"```json\n{\"a\":\"A\"}\n```", "{\"a\":\"A\"}"},
      {"当然：{\"a\":\"A\"} 完成。", "{\"a\":\"A\"}"},
      {"{\"a\":{\"b\":\"B\"}", "{\"a\":{\"b\":\"B\"}}"},
      {"{\"a\":\"x {n}\",\"b\":\"y {n", "{\"a\":\"x {n}\"}"},
      {cut_member + "}", R"({"一":"中文文本"})"},
  };
  for (const auto& [content, stored] : cases) {
    fake.script(answer(content));
    auto r = translate("{}");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(Json::parse(r.body), stored);
    EXPECT_EQ(read_file(file("fr")), stored);
  }
  // Missing colon. The error carries the same message json::check_syntax gives for this text.
  fake.script(answer("{\"a\" \"b\"}"));
  EXPECT_EQ(translate_err("{}"), "AI 返回的翻译结果不是有效 JSON: " + json::check_syntax("{\"a\" \"b\"}").error());
}

// The pack path is a symlink that leads outside the i18n folder. The path check happens only after
// the one request, and the outside file keeps its contents.
TEST_F(TranslateTest, AnOutsideLinkIsRefusedAfterTheOneRequest) {
  const std::string outside = app.root() / "outside.json";
  write_file(outside, kOldPack);
  ASSERT_EQ(::symlink(outside.c_str(), file("fr").c_str()), 0);
  fake.script(answer("{}"));
  EXPECT_EQ(translate_err("{}"), "路径校验失败：文件不在缓存目录内");
  EXPECT_EQ(fake.request_count(), 1u);
  EXPECT_EQ(read_file(outside), kOldPack);
}

TEST_F(TranslateTest, TheEmptyCodeWritesDotJson) {
  fake.script(answer("{\"k\":\"v\"}"));
  auto r = translate("{}", "");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(Json::parse(r.body), read_file(folder + "/.json").value());
  // An empty language leaves nothing between the two prompt fragments searched for here.
  EXPECT_NE(fake.requests()[0].body.find("翻译为，保持"), std::string::npos);
}

TEST_F(TranslateTest, AFailedWriteKeepsThePreviousPack) {
  write_file(file("fr"), kOldPack);
  fake.script(answer("{\"v\":\"" + std::string(1000, 'n') + "\"}"));
  auto db = app.state().get<DbState>();
  // Forking confines the 500-byte file-size limit and the ignored SIGXFSZ to the child. With the
  // signal ignored, the oversized write fails with EFBIG instead of killing the process. The child
  // exits 0 only on exactly this error.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{500, 500};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    auto r = ai_translate(*db, "{}", "fr");
    ::_exit(!r && r.error() == "写入翻译缓存失败: File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(file("fr")), kOldPack);
  std::vector<std::string> names;
  // Only fr.json may remain, so the failed write must not leave a temporary file in the folder.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"fr.json"});
}

TEST_F(TranslateTest, TheLockIsFreeWhileTheModelAnswers) {
  ScriptedResponse held = answer("{\"a\":1}");
  // The gate holds the response head until it is released, so the translation stays in flight.
  held.head_gate = "answer";
  fake.script(std::move(held));
  app.start("ai_translate", {{"textsJson", "{}"}, {"targetLang", "fr"}}, "t");
  ASSERT_TRUE(fake.wait_for_requests(1));
  // get_settings succeeds while the model has not answered, which shows ai_translate does not hold
  // the database lock during the network call.
  auto settings = app.invoke("get_settings");
  EXPECT_TRUE(settings.ok) << settings.body;
  fake.release("answer");
  bool answered = false;
  for (const Delivery& d : app.collect()) {
    if (d.call != "t") continue;
    answered = true;
    EXPECT_EQ(d.kind, Delivery::Kind::kOk) << d.body;
    EXPECT_EQ(d.body, "\"{\\\"a\\\":1}\"");
  }
  EXPECT_TRUE(answered);
}

// Runs the separate invoke program with XDG_DATA_HOME set to a temporary home. Each reply is one
// line of the form "OK <json>".
TEST(TranslateTool, RunsThroughVelmoraInvoke) {
  testing::TempDataRoot home;
  FakeProvider fake;
  const std::map<std::string, std::optional<std::string>> env{{"XDG_DATA_HOME", home.home()}};
  auto run = [&](const std::string& command, const std::string& args) {
    return testing::run_process({VELMORA_INVOKE_BINARY, command, args}, env);
  };
  EXPECT_EQ(run("save_translation_cache", R"({"lang":"fr","translationsJson":"{\"a\":1}"})").out, "OK null\n");
  EXPECT_EQ(run("list_cached_languages", "{}").out, "OK [\"fr\"]\n");
  EXPECT_EQ(run("get_cached_translation", R"({"lang":"fr"})").out, "OK \"{\\\"a\\\":1}\"\n");
  EXPECT_EQ(run("delete_language_cache", R"({"lang":"fr"})").out, "OK null\n");

  const std::string models = "[" + model_json("m1", kKey, fake.base_url(), "g") + "]";
  ASSERT_EQ(run("update_settings", Json{{"settingsJson", settings_json(models, "m1")}}.dump()).status, 0);
  fake.script(answer("{\"a\":\"A\"}"));
  const std::string args_file = home.home() + "/args.json";
  write_file(args_file, R"({"textsJson":"{\"a\":\"a\"}","targetLang":"fr"})");
  // The "@" prefix makes the program read its JSON arguments from that file.
  auto r = run("ai_translate", "@" + args_file);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK \"{\\\"a\\\":\\\"A\\\"}\"\n");
  // The key must not appear on stdout or stderr.
  EXPECT_EQ((r.out + r.err).find(kKey), std::string::npos);
}

}  // namespace
}  // namespace velmora
