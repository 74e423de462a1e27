/*
 * Checks three export-naming helpers. sanitize_export_name replaces each code point, one for one,
 * with "_" unless it is a letter, a number, "-" or "_". export_file_name joins the sanitized name,
 * "_", a stamp and ".json" within kMaxFileNameBytes. format_export_timestamp renders seconds as
 * local YYYYMMDD_HHMMSS.
 */
#include "core/export_name.h"

#include <ctime>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {
namespace {

TEST(ExportName, SanitizesPerCodePoint) {
  struct Case {
    std::string name;
    std::string sanitized;
  };
  // The emoji row gives five underscores because each of the five code points, three emoji and two
  // zero-width joiners, is replaced on its own rather than as one grapheme.
  const Case cases[] = {
      {"A b.c/d:e-1 中文", "A_b_c_d_e-1_中文"},
      {"", ""},
      {"e\u0301", "e_"},                 // a combining mark is not Alphabetic
      {"\u0915\u093F", "\u0915\u093F"},  // a Devanagari vowel sign is
      {"👨\u200D👩\u200D👧", "_____"},      // three emoji and two joiners
      {"Ⅻ½²ª１Ａ", "Ⅻ½²ª１Ａ"},          // letter, other and decimal numbers
      {"a_b\\c\u3000d\te!", "a_b_c_d_e_"},
      {"名前（全角）", "名前_全角_"},
      {std::string("x\xFF"
                   "y",
                   3),
       "x_y"},  // each ill-formed byte becomes one "_"
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_export_name(c.name), c.sanitized) << c.name;
}

// Concatenates piece times times; a times of zero or less gives an empty string.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// 255 bytes at most: "_", the 15-byte stamp and ".json" leave 234 for the name, cut between
// characters.
TEST(ExportName, FileNameFitsInto255Bytes) {
  const std::string stamp = "20231115_071320";
  struct Case {
    const char* what;
    std::string card_name;
    std::string name_part;
  };
  // "中" is 3 bytes, so 234 / 3 = 78 whole characters fit. With a leading "a", 233 bytes remain and
  // 77 characters (231 bytes) fit, since the 78th would straddle the limit. Four-byte: 2 + 58 * 4
  // = 234. Last row: 77 * 3 = 231, plus three one-byte "_" reaches 234, so two of the five "!" are
  // cut.
  const Case cases[] = {
      {"short names are whole", "雾港 1", "雾港_1"},
      {"234 bytes are whole", std::string(234, 'a'), std::string(234, 'a')},
      {"235 bytes lose one", std::string(235, 'a'), std::string(234, 'a')},
      {"600 Chinese characters keep 78", repeat("中", 600), repeat("中", 78)},
      {"a cut inside a character drops it", "a" + repeat("中", 600), "a" + repeat("中", 77)},
      {"four-byte characters", "ab" + repeat("\U0001D49C", 100), "ab" + repeat("\U0001D49C", 58)},
      {"replaced characters count as one byte", repeat("中", 77) + "!!!!!", repeat("中", 77) + "___"},
  };
  for (const auto& c : cases) {
    const std::string file = export_file_name(c.card_name, stamp);
    EXPECT_EQ(file, c.name_part + "_" + stamp + ".json") << c.what;
    EXPECT_LE(file.size(), kMaxFileNameBytes) << c.what;
  }
}

TEST(ExportName, StampIsLocalTime) {
  struct Case {
    const char* tz;
    std::int64_t seconds;
    std::string stamp;
  };
  const Case cases[] = {
      {"Asia/Tokyo", 1'700'000'000, "20231115_071320"},  // 22:13:20 UTC + 9 h
      {"UTC", 0, "19700101_000000"},
  };
  for (const auto& c : cases) {
    {
      // TZ is set only for this scope and tzset makes the C library reread it; tzset runs again
      // after the scope so the cached zone is not left at the test's value.
      testing::ScopedEnv tz("TZ", c.tz);
      tzset();
      EXPECT_EQ(format_export_timestamp(c.seconds), c.stamp) << c.tz;
    }
    tzset();
  }
}

}  // namespace
}  // namespace velmora
