// Syntax errors and their positions, through the document builder (the typed reader shares the
// lexer), plus the skipping of unknown values through a typed read.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/probe.h"

namespace velmora::json {
namespace {

// Input text paired with the expected error message; in StringsDecode the second field holds the
// decoded string instead.
struct Row {
  std::string text;
  std::string error;
};

TEST(Lexer, SyntaxErrorsAndPositions) {
  const Row rows[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\", "EOF while parsing a string at line 1 column 3"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{\"a\":1\n", "EOF while parsing an object at line 2 column 0"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nulL", "expected ident at line 1 column 4"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"Infinity", "expected value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"\xE3\x80\x80{}", "expected value at line 1 column 1"},
      {"\xC2\xA0{}", "expected value at line 1 column 1"},
      {"\f{}", "expected value at line 1 column 1"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":[],}", "trailing comma at line 1 column 9"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-01", "invalid number at line 1 column 3"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      // Columns count bytes: 中 is three.
      {"{\"中\":1 x}", "expected `,` or `}` at line 1 column 10"},
      // CR is an ordinary byte.
      {"[1,\r2 x]", "expected `,` or `]` at line 1 column 7"},
      {"[1,\n 2 x]", "expected `,` or `]` at line 2 column 4"},
      // Surrogates.
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      // Ill-formed UTF-8: overlong, surrogate, above U+10FFFF, truncated, stray continuation.
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 6"},
      {"\"\xE4\xB8\"", "invalid unicode code point at line 1 column 4"},
      {"\"ab\x80\\n\"", "invalid unicode code point at line 1 column 7"},
      {"{\"k\xff\":1}", "invalid unicode code point at line 1 column 5"},
  };
  for (const auto& row : rows) {
    auto doc = parse_document(row.text);
    ASSERT_FALSE(doc.has_value()) << row.text;
    EXPECT_EQ(doc.error(), row.error) << row.text;
  }
}

TEST(Lexer, StringsDecode) {
  const Row rows[] = {
      {R"("\ud83d\ude00")", "😀"},
      {R"("\u4E2D\u6587")", "中文"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"\"中文 😀 \xE2\x80\x8B\"", "中文 😀 \xE2\x80\x8B"},
      {R"("\u0000")", std::string(1, '\0')},
  };
  for (const auto& row : rows) {
    auto doc = parse_document(row.text);
    ASSERT_TRUE(doc.has_value()) << row.text << ": " << doc.error();
    // Each row is a lone top-level string, so the whole document converts to std::string.
    EXPECT_EQ(doc->get<std::string>(), row.error);
  }
}

// 127 nested arrays parse, but 128 fail at column 128, the 128th '['. In the object row, 200
// spaces put the first '{' at column 201. The second '{' at column 202 fails as a non-string key
// long before the depth limit is reached.
TEST(Lexer, NestingLimit) {
  EXPECT_TRUE(parse_document(std::string(127, '[') + std::string(127, ']')).has_value());
  auto deep = parse_document(std::string(128, '[') + std::string(128, ']'));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 128");
  auto objects = parse_document(std::string(200, ' ') + std::string(130, '{'));
  ASSERT_FALSE(objects.has_value());
  EXPECT_EQ(objects.error(), "key must be a string at line 1 column 202");
}

// Unknown values are checked for syntax only, with the usual messages and positions.
TEST(Lexer, SkippedValuesSyntaxOnly) {
  // Each value under the unknown key "x" would fail as a real value: a number out of range, lone
  // surrogates, or a stray 0xFF byte. A skipped value is checked for syntax only, so these are
  // accepted.
  const std::string ok[] = {
      R"({"x":1e400,"name":"a","count":1,"items":[]})",
      R"({"x":"\udc00\ud800","name":"a","count":1,"items":[]})",
      "{\"x\":\"\xff\",\"name\":\"a\",\"count\":1,\"items\":[]}",
      R"({"x":{"a":[1,{"b":[[],{}]},-0.5e-3,true,false,null]},"name":"a","count":1,"items":[]})",
  };
  // read parses straight from text into the record, without building a document.
  for (const auto& text : ok) EXPECT_TRUE(read<test::Probe>(text).has_value()) << text;

  // Skipped values give the same messages and positions as the document builder. For example, the
  // trailing comma in {"x":[1,]} is reported at the ']', column 9.
  const Row bad[] = {
      {R"({"x":[1,]})", "trailing comma at line 1 column 9"},
      {R"({"x":{"a":1,)", "EOF while parsing a value at line 1 column 12"},
      {R"({"x":{"a":1)", "EOF while parsing an object at line 1 column 11"},
      {R"({"x":[[1])", "EOF while parsing a list at line 1 column 9"},
      {"{\"x\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
      {R"({"x":"\q"})", "invalid escape at line 1 column 8"},
      {R"({"x":[1 2]})", "expected `,` or `]` at line 1 column 9"},
      {R"({"x":{"a" 1}})", "expected `:` at line 1 column 11"},
      {R"({"x":{1:1}})", "key must be a string at line 1 column 7"},
      {R"({"x":01})", "invalid number at line 1 column 7"},
      {R"({"x":nul})", "expected ident at line 1 column 9"},
      {R"({"x":})", "expected value at line 1 column 6"},
  };
  for (const auto& row : bad) {
    auto r = read<test::Probe>(row.text);
    ASSERT_FALSE(r.has_value()) << row.text;
    EXPECT_EQ(r.error(), row.error) << row.text;
  }
}

// A million nested arrays under the unknown key "deep" go far past the 128 limit that applies to
// documents, yet the read succeeds. This shows the skipper applies no nesting limit and does not
// use a call frame per level.
TEST(Lexer, DeepUnknownValueNeedsNoStack) {
  constexpr std::size_t kDepth = 1'000'000;
  std::string text = R"({"name":"a","count":1,"items":[],"deep":)";
  text.append(kDepth, '[');
  text.append(kDepth, ']');
  text += "}";
  auto r = read<test::Probe>(text);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->name, "a");
}

}  // namespace
}  // namespace velmora::json
