// Asset records: compact and pretty writes (the exact metadata.json bytes), the index reader,
// export items to and from untyped values, and their messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "json/document.h"
#include "models/assets.h"

namespace velmora {
namespace {

// fileSize is the u64 maximum, and the file name and one tag are multibyte.
Asset tagged() {
  return Asset{"a1",
               "c1",
               "猫.png",
               "image/png",
               AssetType::image,
               18446744073709551615u,
               {"cat", "封面"},
               "2026-01-01T00:00:00+00:00"};
}
// A zero size and no tags check that an empty array is still written.
Asset untagged() { return Asset{"a2", "c1", "s.mp3", "audio/mpeg", AssetType::audio, 0, {}, "t"}; }

// Keys appear in declared order, not sorted. index_with and index_renamed also use this text as
// the base for broken inputs.
constexpr std::string_view kTaggedCompact =
    R"({"assetId":"a1","cardId":"c1","fileName":"猫.png","mimeType":"image/png","assetType":"image",)"
    R"("fileSize":18446744073709551615,"tags":["cat","封面"],"createdAt":"2026-01-01T00:00:00+00:00"})";

// asset_with_data_to_json nests the compact asset under "asset", followed by "data".
TEST(AssetRecords, CompactForms) {
  EXPECT_EQ(asset_to_json(tagged()), kTaggedCompact);
  EXPECT_EQ(assets_to_json({}), "[]");
  EXPECT_EQ(assets_to_json({untagged()}),
            R"([{"assetId":"a2","cardId":"c1","fileName":"s.mp3","mimeType":"audio/mpeg","assetType":"audio",)"
            R"("fileSize":0,"tags":[],"createdAt":"t"}])");
  EXPECT_EQ(asset_with_data_to_json(AssetWithData{tagged(), "aGk="}),
            R"({"asset":)" + std::string(kTaggedCompact) + R"(,"data":"aGk="})");
  EXPECT_EQ(asset_type_text(AssetType::video), "video");
}

// Exact bytes of the metadata file: two-space indent, empty arrays as [], and no trailing newline.
TEST(AssetRecords, MetadataFileBytes) {
  EXPECT_EQ(asset_metadata_to_pretty_json({}), "{\n  \"assets\": []\n}");
  EXPECT_EQ(asset_metadata_to_pretty_json(AssetMetadata{{tagged(), untagged()}}),
            "{\n"
            "  \"assets\": [\n"
            "    {\n"
            "      \"assetId\": \"a1\",\n"
            "      \"cardId\": \"c1\",\n"
            "      \"fileName\": \"猫.png\",\n"
            "      \"mimeType\": \"image/png\",\n"
            "      \"assetType\": \"image\",\n"
            "      \"fileSize\": 18446744073709551615,\n"
            "      \"tags\": [\n"
            "        \"cat\",\n"
            "        \"封面\"\n"
            "      ],\n"
            "      \"createdAt\": \"2026-01-01T00:00:00+00:00\"\n"
            "    },\n"
            "    {\n"
            "      \"assetId\": \"a2\",\n"
            "      \"cardId\": \"c1\",\n"
            "      \"fileName\": \"s.mp3\",\n"
            "      \"mimeType\": \"audio/mpeg\",\n"
            "      \"assetType\": \"audio\",\n"
            "      \"fileSize\": 0,\n"
            "      \"tags\": [],\n"
            "      \"createdAt\": \"t\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

// What the pretty writer produces reads back equal. Unknown top-level keys and unknown asset keys,
// including "FileSize", are ignored.
TEST(AssetRecords, MetadataReads) {
  auto empty = asset_metadata_from_json(R"({"assets":[]})");
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_EQ(asset_metadata_to_pretty_json(*empty), "{\n  \"assets\": []\n}");

  // Written pretty, read back; undeclared keys (one differing only in case) are dropped.
  const AssetMetadata both{{tagged(), untagged()}};
  EXPECT_EQ(asset_metadata_from_json(asset_metadata_to_pretty_json(both)).value(), both);
  std::string extra = "{\"version\":2,\"assets\":[" + std::string(kTaggedCompact);
  // kTaggedCompact ends with '}', so this inserts the extra keys just inside the asset's closing
  // brace.
  extra.insert(extra.size() - 1, R"(,"FileSize":1,"note":{"x":[null]})");
  auto read = asset_metadata_from_json(extra + "]}");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->assets.at(0), tagged());
}

// kTaggedCompact with `value` in place of the value of `key`, inside an index text.
std::string index_with(std::string_view key, std::string_view value) {
  std::string asset(kTaggedCompact);
  // Adding key.size() + 3 steps over the key's two quotes and the colon, so start is the value's
  // first byte. The key must occur in kTaggedCompact.
  auto start = asset.find("\"" + std::string(key) + "\":") + key.size() + 3;
  // An array value (only tags, which has no nested brackets) ends after its ']'. Other values end
  // at the next ',' or '}', which works because no string in kTaggedCompact contains either.
  auto end = asset[start] == '[' ? asset.find(']', start) + 1 : asset.find_first_of(",}", start);
  return R"({"assets":[)" + asset.replace(start, end - start, value) + "]}";
}

// kTaggedCompact with the key `from` renamed, inside an index text.
std::string index_renamed(std::string_view from, std::string_view to) {
  std::string asset(kTaggedCompact);
  // Replaces the first occurrence of from; each name used here appears only as a key.
  return R"({"assets":[)" + asset.replace(asset.find(from), from.size(), to) + "]}";
}

// The asset starts after the 11-byte {"assets":[ prefix, so its assetType value begins at column
// 98. Any non-string there gives "expected value" at that first byte. "Image" gives an unknown
// variant at its closing quote, 104, because variants match case-sensitively. Unlike Probe, Asset
// and AssetMetadata refuse the array form, and the sequence is reported before its bracket: column
// 0 at the top level, column 11 nested.
TEST(AssetRecords, MetadataReadErrors) {
  const std::pair<std::string, std::string> rows[] = {
      {R"({"assets":[{"cardId":"c","fileName":"f","mimeType":"m","assetType":"image","fileSize":1,"tags":[]}]})",
       "missing field `assetId` at line 1 column 98"},
      {index_renamed("createdAt", "CreatedAt"), "missing field `createdAt` at line 1 column 201"},
      {index_renamed("fileSize", "FileSize"), "missing field `fileSize` at line 1 column 201"},
      {index_with("fileSize", "-1"), "invalid value: integer `-1`, expected u64 at line 1 column 118"},
      {index_with("fileSize", "1024.0"), "invalid type: floating point `1024.0`, expected u64 at line 1 column 122"},
      {index_with("fileSize", "1e3"), "invalid type: floating point `1000.0`, expected u64 at line 1 column 119"},
      {index_with("fileSize", "18446744073709551616"),
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 136"},
      {index_with("fileSize", R"("1024")"), R"(invalid type: string "1024", expected u64 at line 1 column 122)"},
      {index_with("assetType", R"("Image")"),
       "unknown variant `Image`, expected one of `image`, `video`, `audio` at line 1 column 104"},
      {index_with("assetType", "null"), "expected value at line 1 column 98"},
      {index_with("assetType", R"({"image":1})"), "expected value at line 1 column 98"},
      {index_with("assetType", "[]"), "expected value at line 1 column 98"},
      {index_with("tags", R"(["a",1])"), "invalid type: integer `1`, expected a string at line 1 column 150"},
      {index_with("tags", "null"), "invalid type: null, expected a sequence at line 1 column 148"},
      {index_with("assetId", R"("a","assetId":"a")"), "duplicate field `assetId` at line 1 column 35"},
      {index_with("cardId", "null"), "invalid type: null, expected a string at line 1 column 40"},
      {R"({"assets":[null]})", "invalid type: null, expected struct Asset at line 1 column 15"},
      {R"({"assets":[[]]})", "invalid type: sequence, expected struct Asset at line 1 column 11"},
      {R"({"assets":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
      {R"({"assets":[],"assets":[]})", "duplicate field `assets` at line 1 column 21"},
      {R"({"Assets":[]})", "missing field `assets` at line 1 column 13"},
      {R"("assets")", R"(invalid type: string "assets", expected struct AssetMetadata at line 1 column 8)"},
      {R"([[]])", "invalid type: sequence, expected struct AssetMetadata at line 1 column 0"},
      {R"({"assets":[]} {})", "trailing characters at line 1 column 15"},
      {R"({"assets":[)", "EOF while parsing a list at line 1 column 11"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [text, want] : rows) {
    auto r = asset_metadata_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }
}

// assetType is video with an image MIME type; the record does not cross-check the fields.
const AssetExportItem kItem{"a1", "猫.png", "image/png", AssetType::video, {"x"}, "aGk="};

// The value's keys come out in byte order when written, and the added "extra" key is ignored on
// read.
TEST(AssetRecords, ExportItemValues) {
  nlohmann::json value = asset_export_item_to_value(kItem);
  EXPECT_EQ(
      json::write_document(value),
      R"({"assetId":"a1","assetType":"video","data":"aGk=","fileName":"猫.png","mimeType":"image/png","tags":["x"]})");
  value["extra"] = nlohmann::json::object();
  EXPECT_EQ(asset_export_item_from_value(std::move(value)).value(), kItem);
}

TEST(AssetRecords, ExportItemErrors) {
  // A discarded value means the key is erased; any other value replaces it.
  auto with = [](std::string_view key, nlohmann::json v) {
    nlohmann::json value = asset_export_item_to_value(kItem);
    if (v.is_discarded())
      value.erase(std::string(key));
    else
      value[std::string(key)] = std::move(v);
    return value;
  };
  // Used only as the erase marker, since no parsed or built value is ever discarded.
  const nlohmann::json kGone(nlohmann::json::value_t::discarded);
  // "assetId" sorts before "data", so the type error is reached before the missing key.
  nlohmann::json numeric_id_no_data = with("assetId", 5);
  numeric_id_no_data.erase("data");
  // Errors from values carry no position, and assetType accepts only a string or map, so every
  // other kind, and a map that is not a variant, names those two.
  const std::pair<nlohmann::json, std::string> rows[] = {
      {with("data", kGone), "missing field `data`"},
      {with("assetId", kGone), "missing field `assetId`"},
      // Members are visited in byte order, so the type error wins over the missing key.
      {numeric_id_no_data, "invalid type: integer `5`, expected a string"},
      {with("assetType", "Image"), "unknown variant `Image`, expected one of `image`, `video`, `audio`"},
      {with("assetType", 5), "invalid type: integer `5`, expected string or map"},
      {with("assetType", nullptr), "invalid type: null, expected string or map"},
      {with("assetType", nlohmann::json::object()), "invalid type: map, expected string or map"},
      {with("assetType", nlohmann::json::array()), "invalid type: sequence, expected string or map"},
      {with("tags", "x"), R"(invalid type: string "x", expected a sequence)"},
      {with("tags", nlohmann::json::array({true})), "invalid type: boolean `true`, expected a string"},
      {"x", R"(invalid type: string "x", expected struct AssetExportItem)"},
      {nlohmann::json::array({"a1", "f", "m", "image", nlohmann::json::array(), "d"}),
       "invalid type: sequence, expected struct AssetExportItem"},
  };
  for (const auto& [value, want] : rows) {
    auto r = asset_export_item_from_value(value);
    ASSERT_FALSE(r.has_value()) << value.dump();
    EXPECT_EQ(r.error(), want) << value.dump();
  }
}

}  // namespace
}  // namespace velmora
