/*
 * Checks is_utf8 and utf8_lossy on valid and ill-formed byte strings. In these cases each bad byte
 * becomes one U+FFFD (EF BF BD), so the two-byte overlong "/" gives two.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Utf8, ChecksAndReplaces) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  // The truncated case keeps its eight ASCII bytes and replaces the two leftover bytes of the cut
  // character separately.
  const Case cases[] = {
      {"", true, ""},
      {"plain ascii text longer than eight bytes", true, "plain ascii text longer than eight bytes"},
      {"中文 卡 😀", true, "中文 卡 😀"},
      {"abc\xff", false, "abc\xEF\xBF\xBD"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},             // overlong "/"
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"12345678\xE4\xB8", false, "12345678\xEF\xBF\xBD\xEF\xBF\xBD"},   // truncated
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(is_utf8(c.bytes), c.valid);
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy);
  }
}

}  // namespace
}  // namespace velmora
