// u32 boundaries, number kinds, found-value texts and the float layout.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/probe.h"

namespace velmora::json {
namespace {

// Puts the value last. The 31-byte prefix means a k-byte value ends at column 31 + k, so "-1" is
// reported at column 33.
std::string with_count(const std::string& value) { return R"({"name":"a","items":[],"count":)" + value + "}"; }
// Column of the value's last byte in with_count(value).
constexpr std::size_t kValueColumn0 = 31;

// 4294967295 is the largest u32, and whitespace around the number is allowed.
TEST(Numbers, U32Accepted) {
  const std::pair<std::string, std::uint32_t> rows[] = {{"0", 0}, {"4294967295", 4294967295u}, {" 7 ", 7}};
  for (const auto& [text, want] : rows) {
    auto r = read<test::Probe>(with_count(text));
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(r->count, want);
  }
}

// Integers outside 0..4294967295 are "invalid value: integer", including the u64 maximum and the
// i64 minimum. Anything with a fraction or exponent, -0, or an integer beyond both u64 and i64
// range is "invalid type: floating point", printed in the plain layout: 1e2 becomes 100.0.
TEST(Numbers, U32Refused) {
  const std::pair<std::string, std::string> rows[] = {
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u32"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u32"},
      {"5.0", "invalid type: floating point `5.0`, expected u32"},
      {"1e2", "invalid type: floating point `100.0`, expected u32"},
      {"-0", "invalid type: floating point `-0.0`, expected u32"},
      {"123456789012345678901", "invalid type: floating point `123456789012345680000.0`, expected u32"},
      {"18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected u32"},
      {"-9223372036854775809", "invalid type: floating point `-9223372036854776000.0`, expected u32"},
      {"1e-400", "invalid type: floating point `0.0`, expected u32"},
      {"-1e-400", "invalid type: floating point `-0.0`, expected u32"},
      {"\"5\"", "invalid type: string \"5\", expected u32"},
      {"true", "invalid type: boolean `true`, expected u32"},
      {"null", "invalid type: null, expected u32"},
  };
  for (const auto& [value, message] : rows) {
    auto r = read<test::Probe>(with_count(value));
    ASSERT_FALSE(r.has_value()) << value;
    // The error sits on the value's last byte; for "\"5\"" that is the closing quote at 31 + 3 =
    // 34.
    EXPECT_EQ(r.error(), message + " at line 1 column " + std::to_string(kValueColumn0 + value.size())) << value;
  }
  // An array or object is reported before its bracket; 1e400 is out of range.
  EXPECT_EQ(read<test::Probe>(with_count("[1]")).error(), "invalid type: sequence, expected u32 at line 1 column 31");
  EXPECT_EQ(read<test::Probe>(with_count("\n{}")).error(), "invalid type: map, expected u32 at line 2 column 0");
  // 1e400 ends at 31 + 5 = 36 and is a range error, not a type error.
  EXPECT_EQ(read<test::Probe>(with_count("1e400")).error(), "number out of range at line 1 column 36");
}

// The parser gives number_unsigned to non-negative integers that fit u64, and number_integer to
// negative ones that fit i64. It gives number_float to -0, fractions, exponents and integers
// beyond u64. -0 keeps its sign bit, and 1e-400 underflows to 0.0.
TEST(Numbers, DocumentKinds) {
  auto doc = parse_document(
      R"([0, 18446744073709551615, -1, -9223372036854775808, -0, 1.5, 1e2, 18446744073709551616, 1e-400])");
  ASSERT_TRUE(doc.has_value()) << doc.error();
  using T = nlohmann::json::value_t;
  const T kinds[] = {T::number_unsigned, T::number_unsigned, T::number_integer, T::number_integer, T::number_float,
                     T::number_float,    T::number_float,    T::number_float,   T::number_float};
  ASSERT_EQ(doc->size(), std::size(kinds));
  for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ((*doc)[i].type(), kinds[i]) << i;
  EXPECT_TRUE(std::signbit((*doc)[4].get<double>()));
  EXPECT_EQ((*doc)[8].get<double>(), 0.0);
}

// format_float_plain never uses an exponent and always keeps at least one fractional digit. Rows
// like 1e23 and 2^64 show that only the digits needed to read back the same double are kept,
// padded with zeros. The smallest subnormal is written out with 323 zeros.
TEST(Numbers, FloatLayout) {
  const std::pair<double, std::string> rows[] = {
      {100.0, "100.0"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {1e23, "100000000000000000000000.0"},
      {-2.5, "-2.5"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {18446744073709551616.0, "18446744073709552000.0"},
      {5e-324, "0." + std::string(323, '0') + "5"},
  };
  for (const auto& [v, text] : rows) EXPECT_EQ(format_float_plain(v), text);
  // describe_float wraps the plain layout as "floating point `…`".
  EXPECT_EQ(describe_float(1.5), "floating point `1.5`");
}

TEST(Numbers, StringDescriptions) {
  const std::pair<std::string, std::string> rows[] = {
      {"制\t" + std::string(1, '\0'), R"(string "制\t\u{0}")"},
      {"a\"b\\", R"(string "a\"b\\")"},
      {"\n\r\x1b\x7f\xC2\x85", R"(string "\n\r\u{1b}\u{7f}\u{85}")"},
      {"\xE2\x80\x8B\xEF\xBB\xBF/", "string \"\xE2\x80\x8B\xEF\xBB\xBF/\""},
  };
  for (const auto& [s, text] : rows) EXPECT_EQ(describe_string(s), text);
  // Through a read: the text's escapes are resolved first.
  EXPECT_EQ(read<test::Probe>(with_count(R"("制\t\u0000")")).error(),
            R"(invalid type: string "制\t\u{0}", expected u32 at line 1 column 44)");
}

}  // namespace
}  // namespace velmora::json
