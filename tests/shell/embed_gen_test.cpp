/*
 * Tests the embedding generator: reading a folder into sorted source files, compressing each into
 * an entry that decompresses back, hashing inline scripts and styles of HTML only, and producing
 * identical source twice; it also checks the program's real page folders against the security
 * record.
 */
#include "shell/gen/embed_gen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/embedded.h"
#include "shell/policy.h"

namespace velmora::shell::gen {
namespace {

namespace fs = std::filesystem;

class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named by process id keeps concurrent runs apart, and removing it first clears
    // leftovers of an earlier run.
    dir_ = fs::temp_directory_path() / ("velmora-gen-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    write("index.html", "<!doctype html><script type=\"module\" src=\"/assets/a.js\"></script>");
    // Of these tags only SCRIPT with go(), the style, and "<script >" with two() are expected as
    // inline content; the empty script with src and the <scripts> lookalike are not.
    write("card.html",
          "<html><SCRIPT>go();</SCRIPT><style>p{}</style><script src=x></script>"
          "<scripts></scripts><script >two()</script></html>");
    // A large asset ending in a multi-byte character checks compression of real size and of
    // non-ASCII bytes.
    write("assets/a.js", std::string(100000, 'a') + "丁");
    write("empty.css", "");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  // Entries keep read_folder's sorted order, so tests pick files by index: 0 is /assets/a.js, 1
  // /card.html, 3 /index.html.
  std::vector<GeneratedEntry> entries() {
    std::vector<GeneratedEntry> out;
    const auto files = read_folder(dir_);
    for (const auto& f : *files) out.push_back(*make_entry(f, 5));
    return out;
  }
  fs::path dir_;
};

TEST_F(Generator, RoundTripsAFolder) {
  auto files = read_folder(dir_);
  ASSERT_TRUE(files);
  std::vector<std::string> paths;
  for (const auto& f : *files) paths.push_back(f.path);
  // Paths are rooted with '/' and sorted bytewise, which puts the subfolder's file first; the
  // empty file is listed too.
  EXPECT_EQ(paths, (std::vector<std::string>{"/assets/a.js", "/card.html", "/empty.css", "/index.html"}));
  for (const auto& f : *files) {
    auto e = make_entry(f, 5);
    ASSERT_TRUE(e);
    // A view over the entry's own buffers, with no hash lists, lets decompress check the
    // generator's output directly.
    const EmbeddedFile view{
        e->path, {reinterpret_cast<const std::uint8_t*>(e->brotli.data()), e->brotli.size()}, e->raw_length, {}, {}};
    EXPECT_EQ(*decompress(view), f.content) << f.path;
  }
}

TEST_F(Generator, HashesInlineScriptsAndStylesOfHtmlOnly) {
  const auto e = entries();
  EXPECT_EQ(e[1].path, "/card.html");
  EXPECT_EQ(e[1].script_hashes, (std::vector<std::string>{sha256_source("go();"), sha256_source("two()")}));
  EXPECT_EQ(e[1].style_hashes, (std::vector<std::string>{sha256_source("p{}")}));
  EXPECT_TRUE(e[3].script_hashes.empty());
  // index.html loads its script only by src and a.js is not HTML, so neither gets script hashes.
  EXPECT_TRUE(e[0].script_hashes.empty());
}

TEST_F(Generator, OutputIsDeterministic) {
  const std::string bridge = "(function(){\"use strict\";})();\n";
  const std::string a = generate_source(entries(), bridge);
  EXPECT_EQ(a, generate_source(entries(), bridge));
  // The bridge script's hash must be in the source, and entries are emitted in path order, a.js
  // before index.html.
  EXPECT_NE(a.find(sha256_source(bridge)), std::string::npos);
  EXPECT_LT(a.find("\"/assets/a.js\""), a.find("\"/index.html\""));
}

// Both embedded pages: the built page the program serves and the shell suite's placeholder.
constexpr const char* kPageFolders[] = {VELMORA_BUILT_PAGE_DIR, VELMORA_PLACEHOLDER_DIR};

// Only a path with a policy of its own (the card frame) may hold inline scripts: the main
// policy admits none beyond the shell's start-up scripts.
TEST(PageFolder, OnlyFramesWithTheirOwnPolicyHoldInlineScript) {
  // Each folder must hold at least one HTML file without a path policy of its own, or the check
  // would pass vacuously.
  const auto record = application_security_record();
  for (const char* folder : kPageFolders) {
    const auto files = read_folder(folder);
    ASSERT_TRUE(files) << folder;
    int checked = 0;
    for (const auto& f : *files) {
      if (mime_type_for(f.path) != "text/html" || find_path_policy(record.path_policies, f.path)) continue;
      ++checked;
      EXPECT_TRUE(make_entry(f, 5)->script_hashes.empty()) << folder << f.path;
    }
    EXPECT_GE(checked, 1) << folder;
  }
}

TEST(PageFolder, IndexHasNoInlineStyleAndItsTitle) {
  for (const char* folder : kPageFolders) {
    auto files = read_folder(folder);
    ASSERT_TRUE(files) << folder;
    const auto it = std::ranges::find(*files, "/index.html", &SourceFile::path);
    ASSERT_NE(it, files->end()) << folder;
    EXPECT_TRUE(make_entry(*it, 5)->style_hashes.empty()) << folder;
    EXPECT_NE(it->content.find("<title>Velmora  Velmora</title>"), std::string::npos) << folder;
    EXPECT_NE(it->content.find("<meta charset=\"utf-8\">"), std::string::npos) << folder;
  }
}

TEST(PageFolder, TheBuiltPageHasTheCardFrame) {
  const auto files = read_folder(VELMORA_BUILT_PAGE_DIR);
  ASSERT_TRUE(files);
  const auto frame = std::ranges::find(*files, "/card-frame.html", &SourceFile::path);
  ASSERT_NE(frame, files->end());
  // Being covered by a path policy is what lets the card frame carry inline scripts under the test
  // above.
  EXPECT_TRUE(find_path_policy(application_security_record().path_policies, frame->path));
}

}  // namespace
}  // namespace velmora::shell::gen
