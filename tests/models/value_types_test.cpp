// The value types the service records add to the engine: f64 output, 64-bit integers, optional
// values, enums of fixed texts and constant tags.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "json/codecs_extra.h"

namespace velmora {
namespace {

TEST(ValueTypes, F64Output) {
  // Integral values keep a ".0" suffix. Magnitudes from 1e-5 up to just below 1e16 are positional
  // and others use an exponent with no "+" or padding. Digits are the shortest that round-trip, as
  // 0.1 + 0.2 shows, and NaN and both infinities are written as null.
  const std::pair<double, std::string> rows[] = {
      {3, "3.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.15, "0.15"},
      {-2.5, "-2.5"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {9999999999999998, "9999999999999998.0"},
      {1e16, "1e16"},
      {-1.25e20, "-1.25e20"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  // The expected text is streamed with a failure, so a failed row can be identified.
  for (const auto& [value, want] : rows) EXPECT_EQ(json::write(value), want) << want;
}

// Every finite double written reads back to the same bits, in the layout its magnitude asks for.
TEST(ValueTypes, F64RoundTrip) {
  // A fixed seed keeps the 100000 samples the same on every run.
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 100000; ++i) {
    // Raw random bits cover every exponent, including subnormals. NaNs and infinities are skipped
    // below, since they write as null.
    double v = std::bit_cast<double>(rng());
    // On odd iterations, a 53-bit integer is scaled by 2^-96 up to 2^31. This gives magnitudes
    // from about 1e-29 up to about 2e25, densely around both layout switch points.
    if (i % 2) v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 128) - 96);
    if (!std::isfinite(v)) continue;
    std::string text = json::write(v);
    auto back = json::read<double>(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Comparing bit patterns tells -0.0 from 0.0, which equality would not.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v)) << text;
    double mag = std::fabs(v);
    // Zero is always positional. Otherwise the 1e-5 and 1e16 bounds decide, matching the output
    // table above.
    bool positional = v == 0 || (mag >= 1e-5 && mag < 1e16);
    ASSERT_EQ(text.find('e') == std::string::npos, positional) << text;
    if (positional) {
      // A positional number always has a dot, so 3 comes out as "3.0".
      ASSERT_NE(text.find('.'), std::string::npos) << text;
    }
  }
}

TEST(ValueTypes, F64Reads) {
  const std::pair<std::string, double> rows[] = {
      {"3", 3.0}, {"-7", -7.0}, {"1e400", 0}, {"18446744073709551616", 18446744073709551616.0}, {"2.5E-1", 0.25}};
  for (const auto& [text, want] : rows) {
    auto r = json::read<double>(text);
    if (text == "1e400") {
      // An exponent too large for a double is an error reported at the end of the token, column 5.
      EXPECT_EQ(r.error(), "number out of range at line 1 column 5");
      continue;
    }
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(*r, want) << text;
  }
  EXPECT_EQ(json::read<double>("true").error(), "invalid type: boolean `true`, expected f64 at line 1 column 4");
}

TEST(ValueTypes, Integers64) {
  // Both ends of the u64 and i64 ranges read and write exactly.
  EXPECT_EQ(json::read<std::uint64_t>("18446744073709551615").value(), 18446744073709551615u);
  EXPECT_EQ(json::read<std::int64_t>("-9223372036854775808").value(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(json::read<std::int64_t>("9223372036854775807").value(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(json::write(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(json::write(std::int64_t{-42}), "-42");
}

TEST(ValueTypes, Integer64Errors) {
  // A negative integer is an "invalid value": it is an integer, but out of range. An integer past
  // the u64 range is instead read as a float, so the error is an "invalid type" and quotes the
  // double's shortest text, 18446744073709552000.0. "1e3" counts as a float even though its value
  // is integral.
  const std::pair<std::string, std::string> u64_rows[] = {
      {"-1", "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
      {"1024.0", "invalid type: floating point `1024.0`, expected u64 at line 1 column 6"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64 at line 1 column 3"},
      {R"("1024")", R"(invalid type: string "1024", expected u64 at line 1 column 6)"},
      {"null", "invalid type: null, expected u64 at line 1 column 4"},
  };
  for (const auto& [text, want] : u64_rows) EXPECT_EQ(json::read<std::uint64_t>(text).error(), want) << text;
  const std::pair<std::string, std::string> i64_rows[] = {
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"12.0", "invalid type: floating point `12.0`, expected i64 at line 1 column 4"},
      {"-9223372036854775809",
       "invalid type: floating point `-9223372036854776000.0`, expected i64 at line 1 column 20"},
      {"[1]", "invalid type: sequence, expected i64 at line 1 column 0"},
  };
  for (const auto& [text, want] : i64_rows) EXPECT_EQ(json::read<std::int64_t>(text).error(), want) << text;
}

TEST(ValueTypes, Integers64FromDocuments) {
  // Document reads carry no position, and a number's kind comes from how the document stores it.
  // An unsigned 3 reads as f64.
  EXPECT_EQ(json::read_value<std::uint64_t>(nlohmann::json(std::int64_t{5})).value(), 5u);
  EXPECT_EQ(json::read_value<std::uint64_t>(nlohmann::json(std::int64_t{-1})).error(),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(json::read_value<std::uint64_t>(nlohmann::json(1.5)).error(),
            "invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(json::read_value<std::int64_t>(nlohmann::json(std::uint64_t{9223372036854775808u})).error(),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(json::read_value<double>(nlohmann::json(std::uint64_t{3})).value(), 3.0);
}

TEST(ValueTypes, Optional) {
  using Opt = std::optional<std::string>;
  EXPECT_EQ(json::read<Opt>("null").value(), std::nullopt);
  EXPECT_EQ(json::read<Opt>(R"("a")").value(), "a");
  // A wrong type inside an optional reports the inner type's expectation. A cut-off literal such
  // as "nul" is a syntax error at column 3.
  EXPECT_EQ(json::read<Opt>("5").error(), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(json::read<Opt>("nul").error(), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(json::write(Opt{}), "null");
  EXPECT_EQ(json::to_value(Opt{}), nlohmann::json(nullptr));
}

// Local enums for the text-mapping tests. The enumerators are matched by index to the entries of
// their enum_texts arrays, so the two orders must agree.
enum class Kind { image, video, audio };
enum class Pair { left, right };

}  // namespace
}  // namespace velmora

// The namespaces are closed first because an explicit specialisation of velmora::json::enum_texts
// has to be declared in an enclosing namespace of the template, not inside the anonymous one.
template <>
inline constexpr std::array<std::string_view, 3> velmora::json::enum_texts<velmora::Kind> = {"image", "video", "audio"};
template <>
inline constexpr std::array<std::string_view, 2> velmora::json::enum_texts<velmora::Pair> = {"left", "right"};

namespace velmora {
namespace {

TEST(ValueTypes, Enums) {
  EXPECT_EQ(json::read<Kind>(R"("audio")").value(), Kind::audio);
  EXPECT_EQ(json::write(Kind::video), R"("video")");
  EXPECT_EQ(json::to_value(Kind::image), nlohmann::json("image"));
  EXPECT_EQ(json::read_value<Kind>(nlohmann::json("video")).value(), Kind::video);
}

TEST(ValueTypes, EnumErrors) {
  const std::pair<std::string, std::string> rows[] = {
      {R"("Image")", "unknown variant `Image`, expected one of `image`, `video`, `audio` at line 1 column 7"},
      {R"( "")", "unknown variant ``, expected one of `image`, `video`, `audio` at line 1 column 3"},
      {"null", "expected value at line 1 column 1"},
      {" 5", "expected value at line 1 column 2"},
      {R"({"image":null})", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(json::read<Kind>(text).error(), want) << text;
  // With two variants, the message joins them with "or" instead of listing "one of".
  EXPECT_EQ(json::read<Pair>(R"("up")").error(), "unknown variant `up`, expected `left` or `right` at line 1 column 4");
  EXPECT_EQ(json::read_value<Kind>(nlohmann::json("Image")).error(),
            "unknown variant `Image`, expected one of `image`, `video`, `audio`");
  // The document form reports "expected string or map" for null and for an empty object.
  EXPECT_EQ(json::read_value<Kind>(nlohmann::json(nullptr)).error(), "invalid type: null, expected string or map");
  EXPECT_EQ(json::read_value<Kind>(nlohmann::json::object()).error(), "invalid type: map, expected string or map");
}

TEST(ValueTypes, ConstantTag) {
  // A constant tag always writes its fixed text as a string.
  EXPECT_EQ(json::write(json::Const<"delta">{}), R"("delta")");
  EXPECT_EQ(json::to_value(json::Const<"done">{}), nlohmann::json("done"));
}

}  // namespace
}  // namespace velmora
