/*
 * Checks parse_foreign_text, which turns JSON text from outside into an nlohmann::json value.
 * Accepted input must compare equal to the listed values, and an underflowing number is read as
 * zero rather than failing. Every failure shrinks to one of two fixed messages, "number out of
 * range" or "parse error at byte N", so no part of the input, such as a credential value, ever
 * appears in an error.
 */
#include "json/foreign_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velmora::json {
namespace {

// -0 compares equal to 0, and 1e-400 underflows to 0.0 without an error.
TEST(ForeignText, ReadsWhatNlohmannReads) {
  const std::pair<std::string, nlohmann::json> rows[] = {
      {R"({"a":1,"b":[true,null]})", {{"a", 1}, {"b", {true, nullptr}}}},
      {"-0", 0},
      {"1.7976931348623157e308", 1.7976931348623157e308},  // the largest double
      {"1e-400", 0.0},                                     // underflow is no error
      {" \"丁\" ", "丁"},
  };
  for (const auto& [text, want] : rows) {
    auto doc = parse_foreign_text(text);
    ASSERT_TRUE(doc.has_value()) << text << ": " << doc.error();
    EXPECT_EQ(*doc, want) << text;
  }
}

// Byte positions count from 1. At end of input they point one past the last byte: 22 for the
// 21-byte unclosed object, and 1 for empty text. The lone surrogate row points at the closing
// quote after the escape, byte 34. Out-of-range numbers get no position, even when nested in
// arrays.
TEST(ForeignText, BadInputIsAnErrorThatNeverQuotesTheText) {
  const std::pair<std::string, std::string> rows[] = {
      {"1e400", "number out of range"},
      {"-1e999", "number out of range"},
      {R"({"apiKey":"sk-secret","zzz":1e400})", "number out of range"},
      {R"({"apiKey":"sk-secret","n":[[-2e308]]})", "number out of range"},
      {R"({"apiKey":"sk-secret")", "parse error at byte 22"},
      {R"({"apiKey":"sk-secret","s":"\ud800"})", "parse error at byte 34"},
      {"", "parse error at byte 1"},
      {"1 2", "parse error at byte 3"},
  };
  for (const auto& [text, want] : rows) {
    auto doc = parse_foreign_text(text);
    ASSERT_FALSE(doc.has_value()) << text;
    EXPECT_EQ(doc.error(), want) << text;
  }
}

}  // namespace
}  // namespace velmora::json
