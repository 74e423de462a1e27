// The record rules of the engine, on small test-only records, and the seam for new value types.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/probe.h"

namespace velmora::json {
namespace {

using test::Item;
using test::Probe;

// Every field differs from its default, so round-trips cover all of them.
const Probe kProbe{"a", 1, {{"i", true, 3}}, {"t"}, true};

// Key order is free. Unknown keys are skipped, even when repeated, and a key differing only in
// case counts as unknown. Escaped keys are decoded before matching, and whitespace is allowed
// everywhere between tokens.
TEST(Record, Reads) {
  const std::string rows[] = {
      R"({"name":"a","count":1,"items":[{"id":"i","on":true,"n":3}],"tags":["t"],"flag":true})",
      R"({"flag":true,"tags":["t"],"items":[{"n":3,"on":true,"id":"i"}],"count":1,"name":"a"})",
      // Unknown keys, nested and repeated, and a key differing in case, are skipped.
      R"({"x":{"y":[1,{"z":null}]},"name":"a","x":2,"Name":"b","count":1,"items":[["i",true,3]],"tags":["t"],"flag":true})",
      // Keys are decoded before matching.
      R"({"n\u0061me":"a","count":1,"items":[{"id":"i","on":true,"n":3}],"tags":["t"],"\u0066lag":true})",
      // Array forms, at the top and nested.
      R"(["a",1,[["i",true,3]],["t"],true])",
      " \n\t\r[ \"a\" , 1 , [ [ \"i\" , true , 3 ] ] , [ \"t\" ] , true ] \n",
  };
  for (const auto& text : rows) {
    auto r = read<Probe>(text);
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(*r, kProbe) << text;
  }
}

// Defaults fill only absent keys or missing trailing elements; ["a",1,[],[]] gives tags explicitly
// and still matches.
TEST(Record, DefaultsOnlyForAbsentKeys) {
  const Probe want{"a", 1, {}, {}, false};
  for (const std::string text : {R"({"name":"a","count":1,"items":[]})", R"(["a",1,[]])", R"(["a",1,[],[]])"}) {
    auto r = read<Probe>(text);
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(*r, want) << text;
  }
}

// A missing field is reported at the record's closing brace: column 2 for {}. A duplicate is
// reported at the second key's closing quote, column 18, before its value is read, so the row with
// no value still gives the duplicate error. Five array elements plus another give "trailing
// characters" at that element's first byte (column 20), or at the comma itself (column 19) when
// input ends after it.
TEST(Record, Errors) {
  const std::pair<std::string, std::string> rows[] = {
      {R"({})", "missing field `name` at line 1 column 2"},
      {R"({"Name":"a","count":1,"items":[]})", "missing field `name` at line 1 column 33"},
      {R"({"name":"a","items":[]})", "missing field `count` at line 1 column 23"},
      {R"({"name":"a","name":"a"})", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"a","name" : })", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"a","n\u0061me":"b"})", "duplicate field `name` at line 1 column 23"},
      // The first fault in text order wins: a bad value beats a missing key.
      {R"({"count":"x"})", R"(invalid type: string "x", expected u32 at line 1 column 12)"},
      {R"({"name":"a","count":1,"items":[],"tags":null})",
       "invalid type: null, expected a sequence at line 1 column 44"},
      {R"({"name":"a","count":1,"items":[],"flag":null})",
       "invalid type: null, expected a boolean at line 1 column 44"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"name":"a","count":1,"items":[5]})", "invalid type: integer `5`, expected struct Item at line 1 column 32"},
      {R"({"name":"a","count":1,"items":[{"id":"i","on":1}]})",
       "invalid type: integer `1`, expected a boolean at line 1 column 47"},
      {R"({"name":"a","count":1,"items":[{"id":"i","on":true}]})", "missing field `n` at line 1 column 51"},
      {R"({"name":"a","count":1,"items":{}})", "invalid type: map, expected a sequence at line 1 column 30"},
      {R"("x")", R"(invalid type: string "x", expected struct Probe at line 1 column 3)"},
      {R"(null)", "invalid type: null, expected struct Probe at line 1 column 4"},
      {R"(5)", "invalid type: integer `5`, expected struct Probe at line 1 column 1"},
      {R"({"name":"a","count":1,"items":[]} x)", "trailing characters at line 1 column 35"},
      {R"({"name":"a",})", "trailing comma at line 1 column 13"},
      {R"({"name":"a",)", "EOF while parsing a value at line 1 column 12"},
      {R"({"name":"a")", "EOF while parsing an object at line 1 column 11"},
      // Array form.
      {R"(["a",1])", "invalid length 2, expected struct Probe with 5 elements at line 1 column 7"},
      {R"([])", "invalid length 0, expected struct Probe with 5 elements at line 1 column 2"},
      {R"(["a",1,[],[],false,0])", "trailing characters at line 1 column 20"},
      {R"(["a",1,[],[],false, 0])", "trailing characters at line 1 column 21"},
      {R"(["a",1,[],[],false,])", "trailing comma at line 1 column 20"},
      {R"(["a",1,[],[],false,)", "trailing characters at line 1 column 19"},
      {R"(["a",1,[],[],false x])", "trailing characters at line 1 column 20"},
      {R"(["a",1,[],[],false)", "EOF while parsing a list at line 1 column 18"},
      {R"(["a",1 x])", "expected `,` or `]` at line 1 column 8"},
      {R"(["a",1,])", "trailing comma at line 1 column 8"},
      {R"(["a",null])", "invalid type: null, expected u32 at line 1 column 9"},
      {R"(["a",1,[[]]])", "invalid length 0, expected struct Item with 3 elements at line 1 column 10"},
  };
  for (const auto& [text, message] : rows) {
    auto r = read<Probe>(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), message) << text;
  }
}

TEST(Record, WritesEveryKeyInDeclaredOrder) {
  auto back = read<Probe>(R"({"x":1,"items":[],"count":4294967295,"name":"\u00e9\n"})");
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(write(*back), "{\"name\":\"é\\n\",\"count\":4294967295,\"items\":[],\"tags\":[],\"flag\":false}");
  EXPECT_EQ(write_pretty(kProbe),
            "{\n"
            "  \"name\": \"a\",\n"
            "  \"count\": 1,\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"id\": \"i\",\n"
            "      \"on\": true,\n"
            "      \"n\": 3\n"
            "    }\n"
            "  ],\n"
            "  \"tags\": [\n"
            "    \"t\"\n"
            "  ],\n"
            "  \"flag\": true\n"
            "}");
}

// An ArrayWriter filled one record at a time with add, then consumed with take, must match writing
// the whole vector, for 0, 1 and 3 records, in both compact and pretty layout.
TEST(Record, ArrayWriterWritesWhatTheVectorWrites) {
  const std::vector<std::vector<Probe>> lists = {{}, {kProbe}, {kProbe, Probe{}, kProbe}};
  for (const auto& list : lists) {
    for (bool pretty : {false, true}) {
      ArrayWriter<Probe> out(0, pretty);
      for (const Probe& p : list) out.add(p);
      EXPECT_EQ(std::move(out).take(), write(list, pretty)) << list.size() << " pretty " << pretty;
    }
  }
}

// ---- the seam: a value type and a record that only this test knows -----------------------

// A signed amount: its own type, so this codec cannot clash with the library's i64 codec.
struct Cents {
  // The full int64 range, so INT64_MIN must survive both reading and writing.
  std::int64_t v = 0;
  bool operator==(const Cents&) const = default;
};

// balance is required, and moves is defaulted and last, so the array form needs 2 or 3 elements.
struct Ledger {
  std::string owner;
  Cents balance;
  std::vector<Cents> moves;
  bool operator==(const Ledger&) const = default;
};

}  // namespace

// A value type plugs in by giving four functions: reading from text through a Reader, reading from
// a document value, writing through a Writer, and building a document value.
template <>
struct Codec<Cents> {
  // Only '-' or a digit may start the value; anything else goes to fail_type before read_number
  // consumes anything. A float kind is a type error. A u64 above INT64_MAX, such as
  // 9223372036854775808, is a value error, while -9223372036854775808 arrives as i64 and is
  // accepted.
  static bool read(Reader& r, Cents& out) {
    char c = r.peek();
    if (c != '-' && (c < '0' || c > '9')) return r.fail_type("i64");
    Number n;
    if (!r.read_number(n)) return false;
    if (n.kind == Number::Kind::f64) return r.fail_invalid_type(describe_number(n), "i64");
    if (n.kind == Number::Kind::u64 && n.u > static_cast<std::uint64_t>(INT64_MAX))
      return r.fail_invalid_value(describe_number(n), "i64");
    // After the checks, the kind is i64, or u64 no larger than INT64_MAX, so the cast keeps the
    // value.
    out.v = n.kind == Number::Kind::i64 ? n.i : static_cast<std::int64_t>(n.u);
    return true;
  }
  // nlohmann's is_number_integer is also true for unsigned values, so the range check has to come
  // first, or a large unsigned would pass and then wrap in get<std::int64_t>. Floats, strings and
  // other kinds go to doc_type_error, and the message carries no position.
  static bool read(nlohmann::json&& v, Cents& out, std::string& err) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      err = "invalid value: " + describe_found(v) + ", expected i64";
      return false;
    }
    if (!v.is_number_integer()) return doc_type_error(v, "i64", err);
    out.v = v.get<std::int64_t>();
    return true;
  }
  static void write(Writer& w, Cents c) { w.signed_integer(c.v); }
  // Returns an int64, which nlohmann stores as number_integer.
  static nlohmann::json to_value(Cents c) { return c.v; }
};

// moves is defaulted, so ["o",1] reads with an empty list, while ["o"] fails as "with 3 elements".
template <>
inline constexpr auto table<Ledger> = Record{"Ledger", required("owner", &Ledger::owner),
                                             required("balance", &Ledger::balance), defaulted("moves", &Ledger::moves)};

namespace {

// INT64_MIN is written as -9223372036854775807 - 1 because the literal 9223372036854775808 is too
// large for a signed 64-bit integer. The prefix {"owner":"o","balance": is 23 bytes, so the
// 19-digit value ends at column 42 and 1.5 ends at column 26.
TEST(Record, SeamForANewValueType) {
  const Ledger want{"o", {-9223372036854775807 - 1}, {{5}, {-6}}};
  auto r = read<Ledger>(R"({"balance":-9223372036854775808,"owner":"o","moves":[5,-6]})");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, want);
  EXPECT_EQ(write(want), R"({"owner":"o","balance":-9223372036854775808,"moves":[5,-6]})");
  EXPECT_EQ(read_value<Ledger>(to_value(want)).value(), want);
  EXPECT_EQ(read<Ledger>(R"(["o",1])").value(), (Ledger{"o", {1}, {}}));

  EXPECT_EQ(read<Ledger>(R"({"owner":"o","balance":9223372036854775808})").error(),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 42");
  EXPECT_EQ(read<Ledger>(R"({"owner":"o","balance":1.5})").error(),
            "invalid type: floating point `1.5`, expected i64 at line 1 column 26");
  EXPECT_EQ(read<Ledger>(R"(["o"])").error(),
            "invalid length 1, expected struct Ledger with 3 elements at line 1 column 5");
  EXPECT_EQ(read_value<Ledger>(parse_document(R"({"owner":"o","balance":"1"})").value()).error(),
            R"(invalid type: string "1", expected i64)");
}

}  // namespace
}  // namespace velmora::json
