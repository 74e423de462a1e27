// The four translation cache commands through the bridge, and the durable writes they share with
// ai_translate.
#include "commands/i18n.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "services/translation_cache.h"
#include "support/app.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::read_file;
using testing::TestApp;
using testing::write_file;

// Error text expected whenever a language code holds a path separator or a dot.
constexpr char kCodeError[] = "语言代码不能包含路径分隔符或点号";
// Error text expected whenever the resolved cache path falls outside the cache folder.
constexpr char kOutside[] = "路径校验失败：文件不在缓存目录内";

// Returns the folder's direct entries sorted by name, so a test can compare the whole folder
// exactly and would notice any extra file left beside the packs. directory_iterator throws if the
// folder does not exist.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// gtest builds a fresh fixture, and so a fresh TestApp, for each test. file(code) maps a code to
// "<folder>/<code>.json", so the empty code maps to "/.json".
struct CacheTest : ::testing::Test {
  TestApp app;
  // Declared after app so that app is already constructed when root() is called here.
  const std::string folder = app.root() / "i18n";
  std::string file(std::string_view code) const { return folder + "/" + std::string(code) + ".json"; }

  // Sends the command through the bridge; a refusal is recorded as a non-fatal failure with its
  // body, and a null Json is returned so the test can go on.
  Json ok(std::string_view command, Json args = Json::object()) {
    auto r = app.invoke(command, std::move(args));
    EXPECT_TRUE(r.ok) << command << ": " << r.body;
    return r.ok ? Json::parse(r.body) : Json();
  }
  // Expects a refusal and returns the raw error body without parsing it.
  std::string err(std::string_view command, Json args = Json::object()) {
    auto r = app.invoke(command, std::move(args));
    EXPECT_FALSE(r.ok) << command << ": " << r.body;
    return r.body;
  }
  Json save(std::string_view lang, std::string_view text) {
    return ok("save_translation_cache", {{"lang", lang}, {"translationsJson", text}});
  }
  std::string save_err(std::string_view lang, std::string_view text) {
    return err("save_translation_cache", {{"lang", lang}, {"translationsJson", text}});
  }
  Json get(std::string_view lang) { return ok("get_cached_translation", {{"lang", lang}}); }
  std::string get_err(std::string_view lang) { return err("get_cached_translation", {{"lang", lang}}); }
  std::string delete_err(std::string_view lang) { return err("delete_language_cache", {{"lang", lang}}); }
};

// Each save replies null, and both the read-back and the bytes on disk equal the text exactly,
// surrounding whitespace and non-object JSON included. Five saves under one code still list "fr"
// once.
TEST_F(CacheTest, RoundTripKeepsEveryByte) {
  for (const char* text : {"  {\"a\":1}  ", "[]", "3", "null", "\t{\"键\": \"值\"}\r\n"}) {
    EXPECT_TRUE(save("fr", text).is_null());
    EXPECT_EQ(get("fr"), text);
    EXPECT_EQ(read_file(file("fr")), text);
  }
  EXPECT_EQ(ok("list_cached_languages"), Json::array({"fr"}));
}

// Every rejected text fails before anything touches the disk, so the removed folder stays absent;
// the trailing vertical tab fails because it is not JSON whitespace.
TEST_F(CacheTest, InvalidJsonTouchesNothingAndAFirstSaveCreatesTheFolder) {
  std::filesystem::remove_all(folder);
  for (const char* bad : {"{", "", "\xEF\xBB\xBF{}", "{} x", "{\"a\":1}\v"}) {
    EXPECT_TRUE(save_err("fr", bad).starts_with("翻译缓存 JSON 格式无效: ")) << bad;
    EXPECT_FALSE(testing::exists(folder));
  }
  // The first accepted save creates the folder itself, with mode 0700.
  EXPECT_TRUE(save("fr", "{}").is_null());
  EXPECT_EQ(testing::file_mode(folder), 0700);
  EXPECT_EQ(read_file(file("fr")), "{}");
}

// Both lookups of no_root yield nothing, so any step needing the data folder fails. Bad codes
// still get the code error, even with "{" as invalid JSON, which shows the code is checked before
// the folder lookup and before parsing; only the valid "fr" reaches the folder failure.
TEST_F(CacheTest, TheCodeCheckComesFirst) {
  const RootLookup no_root{[](const char*) -> std::optional<std::string> { return std::nullopt; },
                           []() -> std::optional<std::string> { return std::nullopt; }};
  EXPECT_EQ(get_cached_translation("a/b", no_root).error(), kCodeError);
  EXPECT_EQ(save_translation_cache("pt.BR", "{", no_root).error(), kCodeError);
  EXPECT_EQ(delete_language_cache("../x", no_root).error(), kCodeError);
  EXPECT_EQ(get_cached_translation("fr", no_root).error(), "无法获取应用数据目录");
  EXPECT_EQ(save_err("a\\b", "{"), kCodeError);
  // The bridge takes both arguments before the command looks at either.
  EXPECT_EQ(err("save_translation_cache", {{"lang", "a/b"}}),
            "invalid args `translationsJson` for command `save_translation_cache`: command save_translation_cache "
            "missing required key translationsJson");
}

// The empty code passes the code check and is stored as ".json", readable and deletable, yet left
// out of the listing.
TEST_F(CacheTest, TheEmptyCodeIsTheFileDotJsonAndIsNeverListed) {
  EXPECT_TRUE(save("", "{\"e\":1}").is_null());
  EXPECT_EQ(read_file(folder + "/.json"), "{\"e\":1}");
  EXPECT_EQ(ok("list_cached_languages"), Json::array());
  EXPECT_EQ(get(""), "{\"e\":1}");
  EXPECT_TRUE(ok("delete_language_cache", {{"lang", ""}}).is_null());
  EXPECT_FALSE(testing::exists(folder + "/.json"));
}

// With no folder, listing gives an empty array, reading and deleting report a missing pack, and
// none of the three creates the folder.
TEST_F(CacheTest, AMissingFolderIsAnEmptyCacheAndIsNotCreated) {
  std::filesystem::remove_all(folder);
  EXPECT_EQ(ok("list_cached_languages"), Json::array());
  EXPECT_EQ(get_err("x"), "语言 'x' 的缓存不存在");
  EXPECT_EQ(delete_err("x"), "语言 'x' 的缓存不存在");
  EXPECT_FALSE(testing::exists(folder));
}

// With a regular file where the folder belongs, listing and saving fail with the system's error
// text, reading reports a missing pack, and the file keeps its content.
TEST_F(CacheTest, AnI18nThatIsAFile) {
  std::filesystem::remove_all(folder);
  write_file(folder, "not a folder");
  EXPECT_EQ(err("list_cached_languages"), "读取 i18n 缓存目录失败: Not a directory");
  EXPECT_EQ(save_err("x", "{}"), "创建 i18n 缓存目录失败: File exists");
  EXPECT_EQ(get_err("x"), "语言 'x' 的缓存不存在");
  EXPECT_EQ(read_file(folder), "not a folder");
}

// A link whose target lies outside the folder is refused by all three commands; the target keeps
// its content and the link itself survives.
TEST_F(CacheTest, LinksLeadingOutsideAreNeitherReadNorWrittenNorRemoved) {
  const std::string outside = app.root() / "outside.json";
  write_file(outside, "{\"secret\":1}");
  ASSERT_EQ(::symlink(outside.c_str(), file("out").c_str()), 0);
  EXPECT_EQ(get_err("out"), kOutside);
  EXPECT_EQ(save_err("out", "{}"), kOutside);
  EXPECT_EQ(delete_err("out"), kOutside);
  EXPECT_EQ(read_file(outside), "{\"secret\":1}");
  EXPECT_TRUE(std::filesystem::is_symlink(file("out")));
  // A sibling folder whose name starts with the cache folder's is outside too.
  ASSERT_EQ(::mkdir((folder + "2").c_str(), 0700), 0);
  write_file(folder + "2/x.json", "{}");
  ASSERT_EQ(::symlink((folder + "2/x.json").c_str(), file("sib").c_str()), 0);
  EXPECT_EQ(get_err("sib"), kOutside);
}

// A link to a missing file inside the folder reads and deletes as a missing pack, while saving
// fails when the path is resolved and does not create the target.
TEST_F(CacheTest, DanglingLinks) {
  ASSERT_EQ(::symlink((folder + "/nowhere").c_str(), file("d").c_str()), 0);
  EXPECT_EQ(get_err("d"), "语言 'd' 的缓存不存在");
  EXPECT_EQ(delete_err("d"), "语言 'd' 的缓存不存在");
  EXPECT_EQ(save_err("d", "{}"), "解析路径失败 " + file("d") + ": No such file or directory");
  EXPECT_FALSE(testing::exists(folder + "/nowhere"));
}

// A link to a pack inside the folder is read through.
TEST_F(CacheTest, LinksInsideTheFolder) {
  write_file(file("real"), "{\"r\":1}");
  ASSERT_EQ(::symlink(file("real").c_str(), file("alias").c_str()), 0);
  EXPECT_EQ(get("alias"), "{\"r\":1}");
  EXPECT_TRUE(save("alias", "{\"new\":2}").is_null());  // the rename replaces the link itself
  EXPECT_FALSE(std::filesystem::is_symlink(file("alias")));
  EXPECT_EQ(read_file(file("alias")), "{\"new\":2}");
  EXPECT_EQ(read_file(file("real")), "{\"r\":1}");
  ASSERT_EQ(::unlink(file("alias").c_str()), 0);
  ASSERT_EQ(::symlink(file("real").c_str(), file("alias").c_str()), 0);
  // Deleting through the restored link removes the link and leaves its target.
  EXPECT_TRUE(ok("delete_language_cache", {{"lang", "alias"}}).is_null());
  EXPECT_EQ(read_file(file("real")), "{\"r\":1}");
}

// A directory named like a pack is listed, but each command fails on it with the system's error
// text, and it survives.
TEST_F(CacheTest, AFolderNamedLikeAPack) {
  ASSERT_EQ(::mkdir(file("x").c_str(), 0700), 0);
  EXPECT_EQ(ok("list_cached_languages"), Json::array({"x"}));
  EXPECT_EQ(get_err("x"), "读取翻译缓存失败: Is a directory");
  EXPECT_EQ(delete_err("x"), "删除语言缓存失败: Is a directory");
  EXPECT_EQ(save_err("x", "{}"), "写入完整翻译缓存失败: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(file("x")));
  // The failed save leaves no other entry behind in the folder.
  EXPECT_EQ(entries(folder), std::vector<std::string>{"x.json"});
}

// A pack that is not valid UTF-8 is listed but cannot be read, while plain text that is not JSON
// is returned as is.
TEST_F(CacheTest, OtherEdges) {
  write_file(file("bad"), "{\"a\":\"\xff\"}");
  EXPECT_EQ(ok("list_cached_languages"), Json::array({"bad"}));
  EXPECT_TRUE(get_err("bad").starts_with("读取翻译缓存失败: "));
  write_file(file("prose"), "not json");
  EXPECT_EQ(get("prose"), "not json");

  const std::string long_code(250, 'a');  // "{code}.json" is 255 bytes, the limit
  EXPECT_TRUE(save(long_code, "{}").is_null());
  EXPECT_EQ(get(long_code), "{}");
  // 251 characters give a 256-byte name, one past the limit, and the save reports the system's
  // error.
  const std::string too_long(251, 'a');
  EXPECT_EQ(save_err(too_long, "{}"), "写入完整翻译缓存失败: File name too long");

  // After a delete, a second delete of the same code reports a missing pack.
  EXPECT_TRUE(save("fr", "{}").is_null());
  EXPECT_TRUE(ok("delete_language_cache", {{"lang", "fr"}}).is_null());
  EXPECT_EQ(delete_err("fr"), "语言 'fr' 的缓存不存在");
}

// Each command's required key is checked by the bridge with the same message layout, ai_translate
// included. Wrong types are refused with the bridge's own wording, and list_cached_languages
// ignores whatever arguments it gets, even an array.
TEST_F(CacheTest, Wiring) {
  for (auto [command, key] : {std::pair{"get_cached_translation", "lang"},
                              {"save_translation_cache", "lang"},
                              {"delete_language_cache", "lang"},
                              {"ai_translate", "textsJson"}}) {
    EXPECT_EQ(err(command), fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                                        command, command, key));
  }
  EXPECT_EQ(err("save_translation_cache", {{"lang", "x"}, {"translationsJson", 5}}),
            "invalid args `translationsJson` for command `save_translation_cache`: invalid type: integer `5`, expected "
            "a string");
  EXPECT_EQ(err("get_cached_translation", {{"lang", nullptr}}),
            "invalid args `lang` for command `get_cached_translation`: invalid type: null, expected a string");
  EXPECT_TRUE(ok("list_cached_languages", {{"anything", 1}}).is_array());
  EXPECT_TRUE(ok("list_cached_languages", Json::array({1})).is_array());
  // The stored text is JSON for an array, yet it comes back as a string.
  save("fr", "[1]");
  EXPECT_TRUE(get("fr").is_string());  // a text holding JSON, never the array itself
}

// Runs `body` in a child process whose regular-file writes stop at `limit` bytes; true when it
// returned true. The limit binds every file the process writes, so it never runs in the test's own.
bool in_child_with_file_limit(rlim_t limit, const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set, so the child cannot raise them; with SIGXFSZ ignored, a
    // write past the limit fails with an error instead of ending the process.
    rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(body() ? 0 : 1);
  }
  // A child ended by a signal is not a normal exit and counts as false.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The old pack is 100 bytes (98 plus two quotes) and fits under the 500-byte limit; the new one is
// 1000 bytes and cannot. The failed save must report the size error, keep the old pack byte for
// byte, and leave no partial file in the folder.
TEST_F(CacheTest, AWriteThatFailsLeavesThePreviousPackWhole) {
  const std::string old = "\"" + std::string(98, 'o') + "\"";
  save("fr", old);
  EXPECT_TRUE(in_child_with_file_limit(500, [] {
    return save_translation_cache("fr", "\"" + std::string(998, 'n') + "\"").error() ==
           "写入完整翻译缓存失败: File too large";
  }));
  EXPECT_EQ(read_file(file("fr")), old);
  EXPECT_EQ(entries(folder), std::vector<std::string>{"fr.json"});
}

// a is 20008 bytes and b 30004, large enough that a torn or mixed write would show. Two threads
// save them 50 times each while this thread keeps reading: every read must equal one payload
// whole, and the listing must never show anything but "fr".
TEST_F(CacheTest, ConcurrentWritesNeverMix) {
  const std::string a = "{\"v\":\"" + std::string(20000, 'a') + "\"}";
  const std::string b = "[\"" + std::string(30000, 'b') + "\"]";
  ASSERT_TRUE(save_translation_cache("fr", a));
  std::atomic<int> writers{2};
  std::atomic<int> failures{0};
  auto writer = [&](const std::string& text) {
    for (int i = 0; i < 50; ++i)
      if (!save_translation_cache("fr", text)) ++failures;
    --writers;
  };
  std::thread t1(writer, std::cref(a));
  std::thread t2(writer, std::cref(b));
  int reads = 0;
  // Reads at least once, even if both writers finish before the first check.
  while (writers > 0 || reads == 0) {
    auto text = get_cached_translation("fr");
    ASSERT_TRUE(text.has_value()) << text.error();
    ASSERT_TRUE(*text == a || *text == b);
    auto listed = services::list_cached_languages();
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(*listed, std::vector<std::string>{"fr"});
    ++reads;
  }
  t1.join();
  t2.join();
  EXPECT_EQ(failures, 0);
  // No file other than the pack remains after all writes.
  EXPECT_EQ(entries(folder), std::vector<std::string>{"fr.json"});
}

}  // namespace
}  // namespace velmora
