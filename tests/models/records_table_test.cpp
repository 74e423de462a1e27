// One table over the sixteen card records: first missing key, struct text, array-form bounds
// with the length message just below the fewest, and the defaults filled in.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "models/card_records.h"

namespace velmora {
namespace {

// A record with no value at its default: texts "s", booleans true, numbers 7, one-element lists.
template <class T>
struct Sample;
// Each leaf type's sample differs from its value-initialised default, so a field that a reader
// defaults can be told apart from one that it read.
template <>
struct Sample<std::string> {
  static std::string make() { return "s"; }
};
template <>
struct Sample<bool> {
  static bool make() { return true; }
};
template <>
struct Sample<std::uint32_t> {
  static std::uint32_t make() { return 7; }
};
template <class T>
struct Sample<std::vector<T>> {
  // The list sample holds one element built from its element type's sample, so it differs from the
  // empty default.
  static std::vector<T> make() { return {Sample<T>::make()}; }
};
template <json::HasTable T>
struct Sample<T> {
  // Each field named in the record's table is set through its member pointer to the sample of that
  // field's type. Nested records recurse through this same specialisation, so they come out full
  // as well.
  static T make() {
    T t{};
    std::apply(
        [&](const auto&... f) {
          ((t.*(f.member) = Sample<typename std::remove_cvref_t<decltype(f)>::Member>::make()), ...);
        },
        json::table<T>.fields);
    return t;
  }
};

// The sample with every field from index `from` on value-initialised, as the defaults leave it.
template <class T>
T defaults_from(T t, std::size_t from) {
  std::size_t i = 0;
  // `i` numbers the fields in declared order. For example, with `from` = 2 on a four-field record,
  // fields 0 and 1 keep their sample values and fields 2 and 3 are reset to `{}`.
  std::apply([&](const auto&... f) { ((i++ >= from ? void(t.*(f.member) = {}) : void()), ...); },
             json::table<T>.fields);
  return t;
}

// The sample's first `count` field values, in declared order, as a document array.
template <class T>
nlohmann::json first_values(std::size_t count) {
  // The sample is first written in object form, and each field's encoded value is then taken by
  // its key. This keeps the array's element encoding the same as the writer's own.
  auto object = card_records_to_value(Sample<T>::make());
  nlohmann::json array = nlohmann::json::array();
  // Adding stops once `count` values are taken. When `count` exceeds the number of fields, the
  // while loop below pads by repeating the last value, which is how the surplus case gets its one
  // extra element.
  std::apply(
      [&](const auto&... f) { ((array.size() < count ? array.push_back(object[std::string(f.key)]) : void()), ...); },
      json::table<T>.fields);
  while (array.size() < count) array.push_back(array.back());
  return array;
}

// `first_key` is the key reported missing for an empty object, and [`fewest`, `most`] is the range
// of array lengths the reader accepts. `check` is the typed instantiation that runs the row.
struct Row {
  std::string_view name;
  std::string_view first_key;
  std::size_t fewest;
  std::size_t most;
  void (*check)(const Row&);
};

template <class T>
void check(const Row& row) {
  SCOPED_TRACE(row.name);
  const std::string expect_struct = "struct " + std::string(row.name);
  // With one field, the message uses the singular. For example, BasePrompt expects "struct
  // BasePrompt with 1 element".
  const std::string expect_elements =
      expect_struct + " with " + std::to_string(row.most) + (row.most == 1 ? " element" : " elements");

  // The text reader adds a position and the value reader does not. For "{}", column 2 is the
  // offset just past the closing brace.
  EXPECT_EQ(card_records_from_json<T>("{}").error(),
            "missing field `" + std::string(row.first_key) + "` at line 1 column 2");
  EXPECT_EQ(card_records_from_value<T>(nlohmann::json::object()).error(),
            "missing field `" + std::string(row.first_key) + "`");
  // Column 3 is just past the closing quote of "x".
  EXPECT_EQ(card_records_from_json<T>("\"x\"").error(),
            "invalid type: string \"x\", expected " + expect_struct + " at line 1 column 3");
  EXPECT_EQ(card_records_from_value<T>(nlohmann::json("x")).error(),
            "invalid type: string \"x\", expected " + expect_struct);

  // Both ends of the accepted length range are tried. At each end, the text, value and
  // explicit-array readers must all give the sample with every field past `count` at its default.
  for (std::size_t count : {row.fewest, row.most}) {
    const T want = defaults_from(Sample<T>::make(), count);
    auto array = first_values<T>(count);
    std::string text = json::write_document(array);
    EXPECT_EQ(card_records_from_json<T>(text).value(), want) << text;
    EXPECT_EQ(card_records_from_value<T>(nlohmann::json(array)).value(), want);
    EXPECT_EQ(card_records_from_value_array<T>(nlohmann::json(array)).value(), want);
    // The object form without the keys the array left off.
    auto object = card_records_to_value(want);
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((i++ >= count ? void(object.erase(std::string(f.key))) : void()), ...); },
               json::table<T>.fields);
    // An object missing those trailing keys must read to the same defaults as the short array
    // does.
    EXPECT_EQ(card_records_from_json<T>(json::write_document(object)).value(), want);
  }

  if (row.fewest > 0) {
    std::string text = json::write_document(first_values<T>(row.fewest - 1));
    // The text reader reports a short array at the column equal to the whole text's length. For
    // example, fewest 1 gives "[]", which is reported at column 2.
    EXPECT_EQ(card_records_from_json<T>(text).error(), "invalid length " + std::to_string(row.fewest - 1) +
                                                           ", expected " + expect_elements + " at line 1 column " +
                                                           std::to_string(text.size()));
    EXPECT_EQ(card_records_from_value<T>(first_values<T>(row.fewest - 1)).error(),
              "invalid length " + std::to_string(row.fewest - 1) + ", expected " + expect_elements);
  }
  // An array with one element more than `most`. The text reader calls the extra element trailing
  // characters, at the column equal to the text's length less the written last element's length;
  // for example, "[1,2,3]" ending in "3" gives 7 - 1 = 6.
  auto surplus = first_values<T>(row.most + 1);
  std::string text = json::write_document(surplus);
  std::string last = json::write_document(surplus.back());
  EXPECT_EQ(card_records_from_json<T>(text).error(),
            "trailing characters at line 1 column " + std::to_string(text.size() - last.size()));
  // The value reader instead reports the full length it was given.
  EXPECT_EQ(card_records_from_value<T>(std::move(surplus)).error(),
            "invalid length " + std::to_string(row.most + 1) + ", expected fewer elements in array");
}

TEST(CardRecords, EveryRecord) {
  // Where `fewest` is below `most`, the last fields may be left off in array form. For example,
  // Character needs 6 of its 8 values, and RpCard needs 15 of 17.
  const Row rows[] = {
      {"RpCard", "version", 15, 17, &check<RpCard>},
      {"BasePrompt", "blocks", 1, 1, &check<BasePrompt>},
      {"PromptBlock", "blockId", 4, 4, &check<PromptBlock>},
      {"Character", "characterId", 6, 8, &check<Character>},
      {"PlayerCustomField", "fieldId", 5, 5, &check<PlayerCustomField>},
      {"OutputFormat", "modules", 2, 2, &check<OutputFormat>},
      {"OutputModule", "moduleId", 6, 7, &check<OutputModule>},
      {"MemorySystem", "enabled", 6, 6, &check<MemorySystem>},
      {"StmConfig", "maxLength", 4, 4, &check<StmConfig>},
      {"LtmConfig", "maxLength", 3, 3, &check<LtmConfig>},
      {"CmConfig", "enableAiSummary", 2, 2, &check<CmConfig>},
      {"MemoryLoadConfig", "stmLoadCount", 3, 3, &check<MemoryLoadConfig>},
      {"WorldBookEntry", "worldBookId", 9, 9, &check<WorldBookEntry>},
      {"CustomUI", "detailedIntroHtml", 3, 3, &check<CustomUI>},
      {"CardSettings", "integrityCheck", 4, 4, &check<CardSettings>},
      {"CustomVariable", "id", 3, 3, &check<CustomVariable>},
  };
  // Each row calls the check instantiated for its own record type through the stored function
  // pointer.
  for (const auto& row : rows) row.check(row);
}

}  // namespace
}  // namespace velmora
