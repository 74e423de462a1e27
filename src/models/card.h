// The card record family: RpCard and its fifteen nested records, with their key tables.
//
// Plain value records; every JSON form comes from the tables through the engine in json/record.h
// (operations in models/card_records.h). Five keys are defaulted, each at the end of its record:
// RpCard.customVariables, RpCard.coverImage, Character.portrait, Character.multiAnglePortraits
// and OutputModule.showInSidebar. No value is checked beyond its type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record.h"

namespace velmora {

// A block of the base prompt; the member order here is the order in which its table lists the keys
// blockId, blockName, content and order.
struct PromptBlock {
  std::string block_id;
  std::string block_name;
  std::string content;
  // Unsigned 32-bit, so any stored value lies in 0 through 4294967295; its JSON key is "order",
  // the same text OutputFormat uses for another member.
  std::uint32_t order = 0;
  // Defaulted equality compares members in declaration order and stops at the first difference;
  // every record below does the same, which is what lets RpCard equality reach each nested field.
  bool operator==(const PromptBlock&) const = default;
};

struct BasePrompt {
  // Compared element by element, so the same blocks in another order make an unequal BasePrompt.
  std::vector<PromptBlock> blocks;
  bool operator==(const BasePrompt&) const = default;
};

// A character of the card; its table lists the members in this same order.
struct Character {
  std::string character_id;
  std::string name;
  std::string personality;
  std::string appearance;
  std::string initial_relationship;
  std::string avatar;
  // Empty when default-constructed; its table entry is defaulted with no value argument, unlike
  // showInSidebar.
  std::string portrait;
  // Empty when default-constructed, like portrait; equality compares it element by element.
  std::vector<std::string> multi_angle_portraits;
  bool operator==(const Character&) const = default;
};

struct PlayerCustomField {
  std::string field_id;
  std::string field_name;
  std::string field_type;
  std::string default_value;
  // Spelled required both as member and as JSON key; the table still lists it through
  // json::required like every other key of this record.
  bool required = false;
  bool operator==(const PlayerCustomField&) const = default;
};

struct OutputModule {
  std::string module_id;
  std::string title;
  std::string content_template;
  bool default_collapsed = false;
  std::uint32_t max_words = 0;
  bool is_custom = false;
  // The last member; its table entry passes false as a third argument, the same value as this
  // initializer.
  bool show_in_sidebar = false;
  bool operator==(const OutputModule&) const = default;
};

struct OutputFormat {
  std::vector<OutputModule> modules;
  std::vector<std::string> order;
  bool operator==(const OutputFormat&) const = default;
};

// Shares the keys maxLength, enableAiSummary and aiSummaryPrompt with LtmConfig and adds maxCount;
// the two are separate types with separate tables, so changing one leaves the other's format
// alone.
struct StmConfig {
  std::uint32_t max_length = 0;
  std::uint32_t max_count = 0;
  bool enable_ai_summary = false;
  std::string ai_summary_prompt;
  bool operator==(const StmConfig&) const = default;
};

struct LtmConfig {
  std::uint32_t max_length = 0;
  bool enable_ai_summary = false;
  std::string ai_summary_prompt;
  bool operator==(const LtmConfig&) const = default;
};

// Holds only the two summary keys the other configs also carry, with no maxLength.
struct CmConfig {
  bool enable_ai_summary = false;
  std::string ai_summary_prompt;
  bool operator==(const CmConfig&) const = default;
};

// Two uint32 counts and a bool, all required keys, all zero or false when default-constructed.
struct MemoryLoadConfig {
  std::uint32_t stm_load_count = 0;
  std::uint32_t ltm_load_count = 0;
  bool cm_load_all = false;
  bool operator==(const MemoryLoadConfig&) const = default;
};

// Holds the three configs and the load config by value, so copying or comparing it covers every
// nested member.
struct MemorySystem {
  bool enabled = false;
  StmConfig stm;
  LtmConfig ltm;
  CmConfig cm;
  std::uint32_t consolidation_cycle = 0;
  MemoryLoadConfig load_config;
  bool operator==(const MemorySystem&) const = default;
};

// A world book entry with nine required keys; its two string lists compare element by element and
// the rest by value.
struct WorldBookEntry {
  std::string world_book_id;
  bool enabled = false;
  std::vector<std::string> keywords;
  std::vector<std::string> trigger_areas;
  std::string mode;
  std::uint32_t priority = 0;
  bool regex_enabled = false;
  std::string regex_pattern;
  std::string content;
  bool operator==(const WorldBookEntry&) const = default;
};

// Three strings whose keys capitalize only the first letter of each acronym: detailedIntroHtml,
// customCss, customJs.
struct CustomUI {
  std::string detailed_intro_html;
  std::string custom_css;
  std::string custom_js;
  bool operator==(const CustomUI&) const = default;
};

// Four required keys; context_history_rounds is unsigned 32-bit, so 0 through 4294967295.
struct CardSettings {
  bool integrity_check = false;
  bool ai_diagnosis = false;
  std::string new_game_reset_strategy;
  std::uint32_t context_history_rounds = 0;
  bool operator==(const CardSettings&) const = default;
};

// Three strings under the short keys id, name and description; RpCard holds a list of them under a
// defaulted key.
struct CustomVariable {
  std::string id;
  std::string name;
  std::string description;
  bool operator==(const CustomVariable&) const = default;
};

// The root record: seventeen members, with every nested record and list held by value, so copying
// a card copies the whole tree and == compares all of it.
struct RpCard {
  std::string version;
  std::string card_id;
  std::string card_name;
  std::string created_at;
  std::string last_saved_at;
  std::string opening_message;
  BasePrompt base_prompt;
  std::vector<Character> characters;
  std::vector<PlayerCustomField> player_custom_fields;
  OutputFormat output_format;
  MemorySystem memory_system;
  std::vector<WorldBookEntry> world_books;
  // Carried under the key customUi, with a lower-case i, though the type is named CustomUI.
  CustomUI custom_ui;
  CardSettings settings;
  std::vector<std::string> recent_dialogue_summary;
  std::vector<CustomVariable> custom_variables;
  std::string cover_image;
  bool operator==(const RpCard&) const = default;
};

// ---- key tables ----------------------------------------------------------------------------

template <>
inline constexpr auto json::table<PromptBlock> =
    json::Record{"PromptBlock", json::required("blockId", &PromptBlock::block_id),
                 json::required("blockName", &PromptBlock::block_name),
                 json::required("content", &PromptBlock::content), json::required("order", &PromptBlock::order)};

// Each table pairs a key with a member pointer, so the key text, not the member name, is what the
// JSON holds: renaming a member keeps the format, while editing a key string changes it.
template <>
inline constexpr auto json::table<BasePrompt> =
    json::Record{"BasePrompt", json::required("blocks", &BasePrompt::blocks)};

// Lists the members in declaration order; its two defaulted entries pass no value, unlike
// showInSidebar in the OutputModule table.
template <>
inline constexpr auto json::table<Character> =
    json::Record{"Character",
                 json::required("characterId", &Character::character_id),
                 json::required("name", &Character::name),
                 json::required("personality", &Character::personality),
                 json::required("appearance", &Character::appearance),
                 json::required("initialRelationship", &Character::initial_relationship),
                 json::required("avatar", &Character::avatar),
                 json::defaulted("portrait", &Character::portrait),
                 json::defaulted("multiAnglePortraits", &Character::multi_angle_portraits)};

// Five required entries, one per member, in declaration order.
template <>
inline constexpr auto json::table<PlayerCustomField> =
    json::Record{"PlayerCustomField",
                 json::required("fieldId", &PlayerCustomField::field_id),
                 json::required("fieldName", &PlayerCustomField::field_name),
                 json::required("fieldType", &PlayerCustomField::field_type),
                 json::required("defaultValue", &PlayerCustomField::default_value),
                 json::required("required", &PlayerCustomField::required)};

// Six required entries and a defaulted one whose third argument, false, sits last like its member.
template <>
inline constexpr auto json::table<OutputModule> =
    json::Record{"OutputModule",
                 json::required("moduleId", &OutputModule::module_id),
                 json::required("title", &OutputModule::title),
                 json::required("contentTemplate", &OutputModule::content_template),
                 json::required("defaultCollapsed", &OutputModule::default_collapsed),
                 json::required("maxWords", &OutputModule::max_words),
                 json::required("isCustom", &OutputModule::is_custom),
                 json::defaulted("showInSidebar", &OutputModule::show_in_sidebar, false)};

// The key order appears here too; each table lists only its own record's keys, so it does not
// clash with PromptBlock's order.
template <>
inline constexpr auto json::table<OutputFormat> = json::Record{
    "OutputFormat", json::required("modules", &OutputFormat::modules), json::required("order", &OutputFormat::order)};

// Four required entries; maxCount is the key LtmConfig lacks.
template <>
inline constexpr auto json::table<StmConfig> = json::Record{
    "StmConfig", json::required("maxLength", &StmConfig::max_length), json::required("maxCount", &StmConfig::max_count),
    json::required("enableAiSummary", &StmConfig::enable_ai_summary),
    json::required("aiSummaryPrompt", &StmConfig::ai_summary_prompt)};

template <>
inline constexpr auto json::table<LtmConfig> =
    json::Record{"LtmConfig", json::required("maxLength", &LtmConfig::max_length),
                 json::required("enableAiSummary", &LtmConfig::enable_ai_summary),
                 json::required("aiSummaryPrompt", &LtmConfig::ai_summary_prompt)};

template <>
inline constexpr auto json::table<CmConfig> =
    json::Record{"CmConfig", json::required("enableAiSummary", &CmConfig::enable_ai_summary),
                 json::required("aiSummaryPrompt", &CmConfig::ai_summary_prompt)};

template <>
inline constexpr auto json::table<MemoryLoadConfig> =
    json::Record{"MemoryLoadConfig", json::required("stmLoadCount", &MemoryLoadConfig::stm_load_count),
                 json::required("ltmLoadCount", &MemoryLoadConfig::ltm_load_count),
                 json::required("cmLoadAll", &MemoryLoadConfig::cm_load_all)};

// The nested tables for StmConfig, LtmConfig, CmConfig and MemoryLoadConfig come above this one;
// an explicit specialization has to be declared before any use that would instantiate the primary
// template, so keep new nested tables ahead of their users.
template <>
inline constexpr auto json::table<MemorySystem> =
    json::Record{"MemorySystem",
                 json::required("enabled", &MemorySystem::enabled),
                 json::required("stm", &MemorySystem::stm),
                 json::required("ltm", &MemorySystem::ltm),
                 json::required("cm", &MemorySystem::cm),
                 json::required("consolidationCycle", &MemorySystem::consolidation_cycle),
                 json::required("loadConfig", &MemorySystem::load_config)};

// Nine required entries in member order; keywords and triggerAreas are string lists.
template <>
inline constexpr auto json::table<WorldBookEntry> =
    json::Record{"WorldBookEntry",
                 json::required("worldBookId", &WorldBookEntry::world_book_id),
                 json::required("enabled", &WorldBookEntry::enabled),
                 json::required("keywords", &WorldBookEntry::keywords),
                 json::required("triggerAreas", &WorldBookEntry::trigger_areas),
                 json::required("mode", &WorldBookEntry::mode),
                 json::required("priority", &WorldBookEntry::priority),
                 json::required("regexEnabled", &WorldBookEntry::regex_enabled),
                 json::required("regexPattern", &WorldBookEntry::regex_pattern),
                 json::required("content", &WorldBookEntry::content)};

template <>
inline constexpr auto json::table<CustomUI> =
    json::Record{"CustomUI", json::required("detailedIntroHtml", &CustomUI::detailed_intro_html),
                 json::required("customCss", &CustomUI::custom_css), json::required("customJs", &CustomUI::custom_js)};

template <>
inline constexpr auto json::table<CardSettings> =
    json::Record{"CardSettings", json::required("integrityCheck", &CardSettings::integrity_check),
                 json::required("aiDiagnosis", &CardSettings::ai_diagnosis),
                 json::required("newGameResetStrategy", &CardSettings::new_game_reset_strategy),
                 json::required("contextHistoryRounds", &CardSettings::context_history_rounds)};

template <>
inline constexpr auto json::table<CustomVariable> = json::Record{
    "CustomVariable", json::required("id", &CustomVariable::id), json::required("name", &CustomVariable::name),
    json::required("description", &CustomVariable::description)};

// Declared last because its members include every record above; one entry per member, seventeen in
// all, in declaration order.
template <>
inline constexpr auto json::table<RpCard> =
    json::Record{"RpCard",
                 json::required("version", &RpCard::version),
                 json::required("cardId", &RpCard::card_id),
                 json::required("cardName", &RpCard::card_name),
                 json::required("createdAt", &RpCard::created_at),
                 json::required("lastSavedAt", &RpCard::last_saved_at),
                 json::required("openingMessage", &RpCard::opening_message),
                 json::required("basePrompt", &RpCard::base_prompt),
                 json::required("characters", &RpCard::characters),
                 json::required("playerCustomFields", &RpCard::player_custom_fields),
                 json::required("outputFormat", &RpCard::output_format),
                 json::required("memorySystem", &RpCard::memory_system),
                 json::required("worldBooks", &RpCard::world_books),
                 json::required("customUi", &RpCard::custom_ui),
                 json::required("settings", &RpCard::settings),
                 json::required("recentDialogueSummary", &RpCard::recent_dialogue_summary),
                 json::defaulted("customVariables", &RpCard::custom_variables),
                 json::defaulted("coverImage", &RpCard::cover_image)};

}  // namespace velmora
