// String escaping of every writer, and the document writer's layout.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/record.h"

namespace velmora::json {
namespace {

TEST(Writer, Escaping) {
  const std::pair<std::string, std::string> rows[] = {
      {"plain", R"("plain")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
      {"\x7f \xE2\x80\xA8 中 😀", "\"\x7f \xE2\x80\xA8 中 😀\""},
      // Ill-formed UTF-8 becomes U+FFFD, so the text stays valid.
      {"a\xff"
       "b\xE4\xB8"
       "c\xED\xA0\x80",
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"
       "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {std::string(40, 'x') + "\"" + std::string(40, 'y'),
       "\"" + std::string(40, 'x') + "\\\"" + std::string(40, 'y') + "\""},
  };
  for (const auto& [in, out] : rows) {
    EXPECT_EQ(write(in), out);
    std::string appended = "=";
    append_json_string(appended, in);
    EXPECT_EQ(appended, "=" + out);
  }
}

TEST(Writer, DocumentLayout) {
  auto doc = parse_document(R"({"b":[1,-2,2.5,-0,true,null,{},[]],"a":{"z":"\u00e9","A":""}})");
  ASSERT_TRUE(doc.has_value()) << doc.error();
  EXPECT_EQ(write_document(*doc), R"({"a":{"A":"","z":"é"},"b":[1,-2,2.5,-0.0,true,null,{},[]]})");
  EXPECT_EQ(write_document_pretty(*doc),
            "{\n"
            "  \"a\": {\n"
            "    \"A\": \"\",\n"
            "    \"z\": \"é\"\n"
            "  },\n"
            "  \"b\": [\n"
            "    1,\n"
            "    -2,\n"
            "    2.5,\n"
            "    -0.0,\n"
            "    true,\n"
            "    null,\n"
            "    {},\n"
            "    []\n"
            "  ]\n"
            "}");
}

}  // namespace
}  // namespace velmora::json
