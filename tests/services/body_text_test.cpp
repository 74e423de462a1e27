/*
 * Table tests for content_type_charset, which takes the charset parameter out of a Content-Type
 * value, and decode_body_text, which turns a response body into UTF-8 using that charset. Each row
 * gives an input and its expected output, so a new label or byte pattern is tested by adding a
 * row.
 */
#include "services/body_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::services {
namespace {

TEST(ContentTypeCharset, Table) {
  struct Case {
    std::string content_type;
    std::optional<std::string> charset;
  };
  // The parameter name matches case-insensitively, and a quoted value is unquoted with backslash
  // escapes honoured. The first charset wins and surrounding whitespace is ignored. A missing
  // subtype, an empty value, an unterminated quote, a control byte or any non-ASCII byte anywhere
  // gives no charset.
  const Case cases[] = {
      {"text/plain; charset=gbk", "gbk"},
      {"text/plain;charset=GB2312", "GB2312"},
      {"text/plain; CharSet=\"gbk\"", "gbk"},
      {"text/plain; charset=\"a\\\"b\"", "a\"b"},
      {"text/plain; format=flowed; charset=latin1; charset=utf-8", "latin1"},
      {"\ttext/html ; charset=utf-16 ", "utf-16"},
      {"application/json", std::nullopt},
      {"", std::nullopt},
      {"text; charset=gbk", std::nullopt},                    // no subtype
      {"text/plain; charset", std::nullopt},                  // no value
      {"text/plain; charset=", std::nullopt},                 // empty value
      {"text/plain; charset=\"gbk", std::nullopt},            // unterminated quote
      {"text/plain; charset=gbk\x01", std::nullopt},          // control byte
      {"text/plain; charset=gbk; x=\xC3\xA9", std::nullopt},  // not ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_charset(c.content_type), c.charset) << c.content_type;
}

TEST(BodyText, DecodingTable) {
  struct Case {
    std::string content_type, body, text;
  };
  // With no charset the body is read as UTF-8, and invalid bytes become U+FFFD. Labels resolve
  // through the aliases of the Encoding Standard, and an unknown label falls back to UTF-8. A byte
  // order mark overrides the label. An odd trailing UTF-16 byte becomes a replacement character,
  // and iso-2022-kr yields one replacement character for a non-empty body.
  const Case cases[] = {
      {"", "plain \xE9 text", "plain \xEF\xBF\xBD text"},
      {"text/plain; charset=gbk", "\xB4\xED\xCE\xF3", "错误"},
      {"text/plain; charset=GB2312", "\xB4\xED\xCE\xF3", "错误"},
      {"text/plain; charset=\"x-gbk\"", "\xB4\xED\xCE\xF3", "错误"},
      {"text/plain; charset=\" Chinese \"", "\xB4\xED\xCE\xF3", "错误"},
      {"text/plain; charset=chinese", "\xB4\xED\x80", "错€"},
      {"text/plain; charset=gbk",
       "a\xFF"
       "b\xB4",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"text/plain; charset=latin1", "\x80\xE9\x81", "€é\xC2\x81"},
      {"text/plain; charset=us-ascii", "\x9F", "Ÿ"},
      {"text/plain; charset=utf-16", std::string("h\0i\0", 4), "hi"},
      {"text/plain; charset=utf-16be", std::string("\0h\xD8\x3D\xDE\x00", 6), "h😀"},
      {"text/plain; charset=utf-16le", std::string("\x3D\xD8h\0\0", 5), "\xEF\xBF\xBDh\xEF\xBF\xBD"},
      {"text/plain; charset=shift_jis", "\x83\x65\x83\x58\x83\x67", "テスト"},
      {"text/plain; charset=koi8-r", "\xF0\xD2\xC9", "При"},
      {"text/plain; charset=windows-1251", "\xCF\xF0\xE8", "При"},
      {"text/plain; charset=no-such-label", "\xE9t\xC3\xA9", "\xEF\xBF\xBDté"},
      {"text/plain; charset=gbk", "\xEF\xBB\xBF错误", "错误"},  // UTF-8 BOM over the label
      {"text/plain; charset=gbk", std::string("\xFF\xFEh\0", 4), "h"},
      {"text/plain; charset=gbk", std::string("\xFE\xFF\0h", 4), "h"},
      {"text/plain; charset=gbk\xC3\xA9", "错误", "错误"},  // a non-ASCII header is ignored
      {"text/plain; charset=iso-2022-kr", "anything", "\xEF\xBF\xBD"},
      {"text/plain; charset=hz-gb-2312", "", ""},
      {"text/plain; charset=x-user-defined", "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_body_text(c.content_type, c.body), c.text) << c.content_type;
  }
}

}  // namespace
}  // namespace velmora::services
