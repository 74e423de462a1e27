// The settings record with its model entries and presets, and the application paths.
//
// GlobalSettings, AiModelConfig and CustomPresetModule are read from JSON objects and written
// compact; AppPaths is written only. Lists of entries are whole JSON arrays: the list readers
// take a text that holds exactly one array, and one bad element fails the list. Readers report
// "{message} at line L column C". Pure functions; safe to call from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codecs_extra.h"

namespace velmora {

// One model entry, used both for the chat models and for the image-generation models of
// GlobalSettings; provider is the only member declared optional and stays std::nullopt unless the
// text carries it.
struct AiModelConfig {
  std::string model_id;
  std::string alias;
  // apiKey is one of the table keys, so the writers emit it along with the rest of the entry.
  std::string api_key;
  std::string api_base_url;
  std::string model_name;
  // Both prices are doubles, read and written as JSON numbers, and are 0 until a read fills them.
  double input_price_per_million = 0;
  double output_price_per_million = 0;
  // Unsigned 32-bit, so the largest window it can hold is 4294967295.
  std::uint32_t context_window_size = 0;
  bool enable_advanced_token_stats = false;
  std::optional<std::string> provider;  // image-generation entries only
  // Defaulted equality compares every member, api_key and provider included, so two entries that
  // differ only in the key are unequal.
  bool operator==(const AiModelConfig&) const = default;
};

// A user-defined preset whose three strings are all declared required in its table.
struct CustomPresetModule {
  std::string module_id;
  std::string title;
  std::string default_content_template;
  bool operator==(const CustomPresetModule&) const = default;
};

// The whole settings record; models, image_gen_models and custom_preset_modules are vectors read
// and written through their own element tables.
struct GlobalSettings {
  std::vector<AiModelConfig> models;
  // Stored as given: nothing in this file checks that it names a model_id present in models.
  std::string default_model_id;
  // The memory defaults are unsigned 32-bit, so each is 0 or more.
  std::uint32_t default_stm_max_length = 0;
  std::uint32_t default_ltm_max_length = 0;
  std::uint32_t default_stm_max_count = 0;
  std::uint32_t default_consolidation_cycle = 0;
  std::string language;
  std::string theme;
  std::string accent_color_dark;
  std::string accent_color_light;
  bool auto_save_enabled = false;
  // Kept apart from auto_save_enabled; a zero interval is representable and is not rejected here.
  std::uint32_t auto_save_interval_seconds = 0;
  bool performance_mode = false;
  std::uint32_t default_context_history_rounds = 0;
  std::vector<CustomPresetModule> custom_preset_modules;
  // Ids of presets to hide, as plain strings; strings_from_json and strings_to_json handle the
  // same array shape on its own.
  std::vector<std::string> hidden_preset_module_ids;
  std::vector<AiModelConfig> image_gen_models;  // [] when absent
  std::string default_image_gen_model;          // "" when absent
  // Memberwise equality also compares vector order, so the same models in a different order make
  // two settings unequal.
  bool operator==(const GlobalSettings&) const = default;
};

// Written only: no reader is declared, and each directory is a plain string with no separator rule
// applied here.
struct AppPaths {
  std::string app_data_dir;
  std::string cards_dir;
  std::string backups_dir;
  std::string logs_dir;
  std::string i18n_cache_dir;
};

// Readers return the record, or the error message when the text does not read; writers return
// compact text.
std::expected<GlobalSettings, std::string> global_settings_from_json(std::string_view text);
std::string global_settings_to_json(const GlobalSettings& settings);

std::expected<AiModelConfig, std::string> ai_model_config_from_json(std::string_view text);
std::string ai_model_config_to_json(const AiModelConfig& model);
// Takes text holding exactly one array; an empty array reads as an empty vector.
std::expected<std::vector<AiModelConfig>, std::string> ai_model_configs_from_json(std::string_view text);
std::string ai_model_configs_to_json(const std::vector<AiModelConfig>& models);

std::expected<CustomPresetModule, std::string> custom_preset_module_from_json(std::string_view text);
std::string custom_preset_module_to_json(const CustomPresetModule& preset);
std::expected<std::vector<CustomPresetModule>, std::string> custom_preset_modules_from_json(std::string_view text);
std::string custom_preset_modules_to_json(const std::vector<CustomPresetModule>& presets);

// A JSON array of strings, such as the hidden preset ids.
std::expected<std::vector<std::string>, std::string> strings_from_json(std::string_view text);
std::string strings_to_json(const std::vector<std::string>& strings);

// A compact object with the five keys appDataDir through i18nCacheDir in table order.
std::string app_paths_to_json(const AppPaths& paths);

}  // namespace velmora

namespace velmora::json {

// The table order is the written key order; provider, listed last, is the only key declared
// optional.
template <>
inline constexpr auto table<AiModelConfig> =
    ObjectRecord{"AiModelConfig",
                 required("modelId", &AiModelConfig::model_id),
                 required("alias", &AiModelConfig::alias),
                 required("apiKey", &AiModelConfig::api_key),
                 required("apiBaseUrl", &AiModelConfig::api_base_url),
                 required("modelName", &AiModelConfig::model_name),
                 required("inputPricePerMillion", &AiModelConfig::input_price_per_million),
                 required("outputPricePerMillion", &AiModelConfig::output_price_per_million),
                 required("contextWindowSize", &AiModelConfig::context_window_size),
                 required("enableAdvancedTokenStats", &AiModelConfig::enable_advanced_token_stats),
                 optional("provider", &AiModelConfig::provider)};

template <>
inline constexpr auto table<CustomPresetModule> =
    ObjectRecord{"CustomPresetModule", required("moduleId", &CustomPresetModule::module_id),
                 required("title", &CustomPresetModule::title),
                 required("defaultContentTemplate", &CustomPresetModule::default_content_template)};

// The last two keys are the only defaulted ones; when they are absent on read the struct defaults
// stay, and GlobalSettings' equality then compares them like any other field.
template <>
inline constexpr auto table<GlobalSettings> =
    ObjectRecord{"GlobalSettings",
                 required("models", &GlobalSettings::models),
                 required("defaultModelId", &GlobalSettings::default_model_id),
                 required("defaultStmMaxLength", &GlobalSettings::default_stm_max_length),
                 required("defaultLtmMaxLength", &GlobalSettings::default_ltm_max_length),
                 required("defaultStmMaxCount", &GlobalSettings::default_stm_max_count),
                 required("defaultConsolidationCycle", &GlobalSettings::default_consolidation_cycle),
                 required("language", &GlobalSettings::language),
                 required("theme", &GlobalSettings::theme),
                 required("accentColorDark", &GlobalSettings::accent_color_dark),
                 required("accentColorLight", &GlobalSettings::accent_color_light),
                 required("autoSaveEnabled", &GlobalSettings::auto_save_enabled),
                 required("autoSaveIntervalSeconds", &GlobalSettings::auto_save_interval_seconds),
                 required("performanceMode", &GlobalSettings::performance_mode),
                 required("defaultContextHistoryRounds", &GlobalSettings::default_context_history_rounds),
                 required("customPresetModules", &GlobalSettings::custom_preset_modules),
                 required("hiddenPresetModuleIds", &GlobalSettings::hidden_preset_module_ids),
                 defaulted("imageGenModels", &GlobalSettings::image_gen_models),
                 defaulted("defaultImageGenModel", &GlobalSettings::default_image_gen_model)};

// Keys are camelCase forms of the fields, so i18n_cache_dir becomes i18nCacheDir.
template <>
inline constexpr auto table<AppPaths> = ObjectRecord{"AppPaths",
                                                     required("appDataDir", &AppPaths::app_data_dir),
                                                     required("cardsDir", &AppPaths::cards_dir),
                                                     required("backupsDir", &AppPaths::backups_dir),
                                                     required("logsDir", &AppPaths::logs_dir),
                                                     required("i18nCacheDir", &AppPaths::i18n_cache_dir)};

}  // namespace velmora::json
