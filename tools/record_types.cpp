#include "record_types.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "models/assets.h"
#include "models/card.h"
#include "models/chat.h"
#include "models/lists.h"
#include "models/settings.h"
#include "models/wire.h"
#include "ts_types.h"

namespace velmora::tools {

template <>
inline constexpr std::string_view ts_enum_name<MessageRole> = "MessageRole";
template <>
inline constexpr std::string_view ts_enum_name<AssetType> = "AssetType";

namespace {

// Whether a defaulted key may be left out of the record. The back end writes every key of every
// record, so only the records the page builds itself (the card's) have keys it may leave out.
enum class Built { kByTheBackEnd, kByThePage };

template <class R>
std::string ts_interface(Built built) {
  std::string out = fmt::format("export interface {} {{\n", json::table<R>.name);
  for_each_field<R>([&](const auto& field) {
    const bool may_be_absent = std::remove_cvref_t<decltype(field)>::kHasDefault && built == Built::kByThePage;
    out += fmt::format("  {}{}: {};\n", field.key, may_be_absent ? "?" : "", TsType<MemberOf<decltype(field)>>::name());
  });
  return out + "}\n\n";
}

template <class... R>
std::string ts_interfaces(Built built) {
  return (ts_interface<R>(built) + ...);
}

template <class E>
std::string ts_enum() {
  std::string alternatives;
  for (std::string_view text : json::enum_texts<E>)
    alternatives += fmt::format("{}\"{}\"", alternatives.empty() ? "" : " | ", text);
  return fmt::format("export type {} = {};\n\n", ts_enum_name<E>, alternatives);
}

// The kind of a card member as the creator's check names it.
template <class M>
struct ShapeKind;
template <>
struct ShapeKind<std::string> {
  static std::string text() { return "\"text\""; }
};
template <>
struct ShapeKind<bool> {
  static std::string text() { return "\"bool\""; }
};
template <>
struct ShapeKind<std::uint32_t> {
  static std::string text() { return "\"u32\""; }
};
template <class T>
struct ShapeKind<std::vector<T>> {
  static std::string text() { return fmt::format("{{ list: {} }}", ShapeKind<T>::text()); }
};
template <json::HasTable R>
struct ShapeKind<R> {
  static std::string text() { return fmt::format("{{ record: \"{}\" }}", json::table<R>.name); }
};

template <class R>
std::string shape_entry() {
  std::string out = fmt::format("  {}: {{\n", json::table<R>.name);
  for_each_field<R>([&](const auto& field) {
    out += fmt::format("    {}: {{ kind: {}{} }},\n", field.key, ShapeKind<MemberOf<decltype(field)>>::text(),
                       std::remove_cvref_t<decltype(field)>::kHasDefault ? ", optional: true" : "");
  });
  return out + "  },\n";
}

template <class R>
std::string key_list(std::string_view name) {
  std::string out = fmt::format("export const {} = [\n", name);
  for_each_field<R>([&](const auto& field) { out += fmt::format("  \"{}\",\n", field.key); });
  return out + fmt::format("] as const satisfies readonly (keyof {})[];\n\n", json::table<R>.name);
}

}  // namespace

std::string page_record_types_source() {
  std::string out =
      "// Generated from the back end's record tables by velmora-bridge-table; do not edit.\n"
      "// After changing a table: build/dev/tools/velmora-bridge-table .\n"
      "// Every record as the back end writes it: each key always present, none null unless its\n"
      "// type says so. In the card's records a key marked `?` may be left out (the reader defaults\n"
      "// it). Counts are whole numbers; a u32 is 0 to 4294967295.\n\n";
  out += ts_interfaces<PromptBlock, BasePrompt, Character, PlayerCustomField, OutputModule, OutputFormat, StmConfig,
                       LtmConfig, CmConfig, MemoryLoadConfig, MemorySystem, WorldBookEntry, CustomUI, CardSettings,
                       CustomVariable, RpCard>(Built::kByThePage);
  out += ts_interfaces<CardListItem, BackupInfo>(Built::kByTheBackEnd);
  out += ts_enum<MessageRole>();
  out += ts_interfaces<TokenUsage, GeneratedImage, ChatMessage, ChatCompletionMessage, StmEntry, LtmEntry, CmEntry,
                       MemoryLists, SaveListItem, TokenTotals>(Built::kByTheBackEnd);
  out += ts_interfaces<AiModelConfig, CustomPresetModule, GlobalSettings, AppPaths>(Built::kByTheBackEnd);
  out += "/** The settings keys in the order the back end declares and writes them. */\n";
  out += key_list<GlobalSettings>("SETTINGS_KEYS");
  out += ts_enum<AssetType>();
  out += ts_interfaces<Asset, AssetWithData>(Built::kByTheBackEnd);
  out +=
      "/**\n"
      " * The card as the back end's reader takes it: per record, its keys in declared order with\n"
      " * their kinds; a key marked `optional` may be absent, every other one must be present.\n"
      " */\n"
      "export const CARD_SHAPES = {\n";
  out += (shape_entry<RpCard>() + shape_entry<PromptBlock>() + shape_entry<BasePrompt>() + shape_entry<Character>() +
          shape_entry<PlayerCustomField>() + shape_entry<OutputModule>() + shape_entry<OutputFormat>() +
          shape_entry<StmConfig>() + shape_entry<LtmConfig>() + shape_entry<CmConfig>() +
          shape_entry<MemoryLoadConfig>() + shape_entry<MemorySystem>() + shape_entry<WorldBookEntry>() +
          shape_entry<CustomUI>() + shape_entry<CardSettings>() + shape_entry<CustomVariable>());
  out += "} as const;\n";
  return out;
}

}  // namespace velmora::tools
