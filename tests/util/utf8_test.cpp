#include "util/utf8.h"

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

TEST(Utf8, MaximalSubpartsBecomeOneReplacementEach) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"备份/\xF0\x9F\x98\x80", "备份/\xF0\x9F\x98\x80"},  // valid, non-BMP included
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE5\xA4", r},  // truncated: one subpart
      {"\xE5\xA4"
       "x",
       r + "x"},
      {"\xC0\xAF", r + r},                  // overlong lead: each byte alone
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98", r},
      {"\x80\x80", r + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::to_valid_utf8(c.in), c.out) << c.in;
    EXPECT_EQ(util::is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
}  // namespace velmora::util
