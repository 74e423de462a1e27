// Records read from documents: byte-order visiting, no positions, last-wins, the array form.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/probe.h"

namespace velmora::json {
namespace {

using test::Probe;

// Parses the text into an untyped document first, and only then reads the Probe from it, so these
// tests run the document path rather than the direct text reader. A syntax error is prefixed with
// "parse: ". As the Errors rows show, errors from this path carry no line or column.
std::expected<Probe, std::string> via_document(std::string_view text) {
  auto doc = parse_document(text);
  if (!doc) return std::unexpected("parse: " + doc.error());
  return read_value<Probe>(std::move(*doc));
}

// The first row repeats "name", and the later value "b" wins, whereas the text reader reports a
// duplicate field. The other rows use the array form: three elements leave tags and flag at their
// defaults, and each Item may itself be written as an array or as an object.
TEST(Document, Reads) {
  // tags stays empty and flag stays false because no row sets them.
  const Probe want{"b", 1, {{"i", true, 3}}, {}, false};
  const std::string rows[] = {
      R"({"name":"a","count":1,"items":[{"id":"i","on":true,"n":3}],"name":"b"})",
      R"(["b",1,[["i",true,3]]])",
      R"(["b",1,[{"id":"i","on":true,"n":3}],[],false])",
  };
  for (const auto& text : rows) {
    auto r = via_document(text);
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(*r, want);
  }
}

TEST(Document, Errors) {
  // In the array-form rows, elements are read before the length is checked. So
  // ["a","x",[],[],false,0] reports the bad u32, not the sixth element, and a short array names
  // all 5 elements even though 3 would do.
  const std::pair<std::string, std::string> rows[] = {
      // Members are visited in byte order: count < flag < items < name < tags.
      {R"({"name":5,"count":"x"})", R"(invalid type: string "x", expected u32)"},
      {R"({"tags":5,"name":"a"})", "invalid type: integer `5`, expected a sequence"},
      {R"({"name":"a","items":[]})", "missing field `count`"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"count":5.0})", "invalid type: floating point `5.0`, expected u32"},
      {R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"a","count":1,"items":[],"flag":null})", "invalid type: null, expected a boolean"},
      {R"("x")", R"(invalid type: string "x", expected struct Probe)"},
      {R"(["a",1])", "invalid length 2, expected struct Probe with 5 elements"},
      {R"(["a","x"])", R"(invalid type: string "x", expected u32)"},
      {R"(["a",1,[],[],false,0])", "invalid length 6, expected fewer elements in array"},
      {R"(["a","x",[],[],false,0])", R"(invalid type: string "x", expected u32)"},
      {R"(["a",1,[[]]])", "invalid length 0, expected struct Item with 3 elements"},
  };
  for (const auto& [text, message] : rows) {
    auto r = via_document(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), message) << text;
  }
  // read_value_array refuses a non-array with the same struct message that read_value gives.
  EXPECT_EQ(read_value_array<Probe>(nlohmann::json("x")).error(), R"(invalid type: string "x", expected struct Probe)");
}

// A document built in code stores 5 as number_integer, where the parser would give
// number_unsigned, so the u32 reader must also accept an in-range signed kind.
TEST(Document, CodeBuiltIntegers) {
  nlohmann::json doc = {{"name", "a"}, {"count", 5}, {"items", nlohmann::json::array()}};
  ASSERT_EQ(doc["count"].type(), nlohmann::json::value_t::number_integer);
  EXPECT_EQ(read_value<Probe>(std::move(doc)).value().count, 5u);
}

// to_value stores the u32 as number_unsigned. write_document then lists keys in byte order (count,
// flag, items, name, tags, and id, n, on inside the item) rather than in declared order.
TEST(Document, ToValue) {
  const Probe p{"a", 7, {{"i", false, 3}}, {"t"}, true};
  auto v = to_value(p);
  EXPECT_EQ(v["count"].type(), nlohmann::json::value_t::number_unsigned);
  EXPECT_EQ(write_document(v),
            R"({"count":7,"flag":true,"items":[{"id":"i","n":3,"on":false}],"name":"a","tags":["t"]})");
  EXPECT_EQ(read_value<Probe>(std::move(v)).value(), p);
}

}  // namespace
}  // namespace velmora::json
