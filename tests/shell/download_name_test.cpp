/*
 * Checks download_file_name against a table. The suggested name is reduced to a bare, printable
 * file name. While the callback reports it taken, it is numbered " (n)" before its last extension,
 * and it is cut to 255 bytes.
 */
#include "shell/download_name.h"

#include <set>

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(DownloadName, Names) {
  struct Case {
    std::string suggested;
    std::set<std::string> taken;
    std::string name;
  };
  const std::string long_stem(300, 'x');
  const std::string cjk_stem = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "丁";  // 300 bytes
    return s;
  }();
  // Numbering starts at 1, and only names the callback reports count as taken. The 255-byte cap
  // cuts the stem first: 300 x's plus ".txt" keeps 251, or 247 once " (1)" is added. When the part
  // after the only dot is itself too long, that part is cut, as "a." + 300 x's shows.
  const Case cases[] = {
      {"a.txt", {}, "a.txt"},
      {"a.txt", {"a.txt"}, "a (1).txt"},
      {"a.txt", {"a.txt", "a (1).txt"}, "a (2).txt"},
      {"a.txt", {"a (1).txt"}, "a.txt"},
      {"README", {"README"}, "README (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"聊天记录.json", {"聊天记录.json"}, "聊天记录 (1).json"},
      {".env", {}, "env"},
      {"..hidden.txt", {"hidden.txt"}, "hidden (1).txt"},
      {"../../.bashrc", {}, "bashrc"},
      {"/etc/passwd", {}, "passwd"},
      {"a/b\\c.txt", {}, "c.txt"},
      {"..", {}, "download"},
      {"dir/", {}, "download"},
      {"", {}, "download"},
      {"", {"download"}, "download (1)"},
      {"a\nb\x7f.txt", {}, "a_b_.txt"},
      {"name.", {"name."}, "name (1)."},
      {long_stem + ".txt", {}, std::string(251, 'x') + ".txt"},
      {long_stem + ".txt", {std::string(251, 'x') + ".txt"}, std::string(247, 'x') + " (1).txt"},
      // 251 bytes are left for the stem; a cut there would split a character, so 83 fit.
      {cjk_stem + ".txt", {}, cjk_stem.substr(0, 249) + ".txt"},
      {"a." + long_stem, {}, "a." + std::string(253, 'x')},
  };
  for (const auto& c : cases) {
    const std::string got = download_file_name(c.suggested, [&](const std::string& n) { return c.taken.contains(n); });
    EXPECT_EQ(got, c.name) << c.suggested;
    EXPECT_LE(got.size(), 255u) << c.suggested;
  }
}

}  // namespace
}  // namespace velmora::shell
