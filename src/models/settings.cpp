/*
 * Out-of-line readers and writers for the settings records, each forwarding to json::read or
 * json::write with the record or vector type. Key names, required and defaulted keys and the error
 * text all come from the tables declared in the header.
 */
#include "models/settings.h"

namespace velmora {

std::expected<GlobalSettings, std::string> global_settings_from_json(std::string_view text) {
  return json::read<GlobalSettings>(text);
}
std::string global_settings_to_json(const GlobalSettings& settings) { return json::write(settings); }

std::expected<AiModelConfig, std::string> ai_model_config_from_json(std::string_view text) {
  return json::read<AiModelConfig>(text);
}
std::string ai_model_config_to_json(const AiModelConfig& model) { return json::write(model); }
// Instantiates the reader for a vector, so the text must be one JSON array whose elements each
// read through table<AiModelConfig>.
std::expected<std::vector<AiModelConfig>, std::string> ai_model_configs_from_json(std::string_view text) {
  return json::read<std::vector<AiModelConfig>>(text);
}
std::string ai_model_configs_to_json(const std::vector<AiModelConfig>& models) { return json::write(models); }

std::expected<CustomPresetModule, std::string> custom_preset_module_from_json(std::string_view text) {
  return json::read<CustomPresetModule>(text);
}
std::string custom_preset_module_to_json(const CustomPresetModule& preset) { return json::write(preset); }
std::expected<std::vector<CustomPresetModule>, std::string> custom_preset_modules_from_json(std::string_view text) {
  return json::read<std::vector<CustomPresetModule>>(text);
}
std::string custom_preset_modules_to_json(const std::vector<CustomPresetModule>& presets) {
  return json::write(presets);
}

// Elements are read as plain strings, with no record table involved.
std::expected<std::vector<std::string>, std::string> strings_from_json(std::string_view text) {
  return json::read<std::vector<std::string>>(text);
}
std::string strings_to_json(const std::vector<std::string>& strings) { return json::write(strings); }

std::string app_paths_to_json(const AppPaths& paths) { return json::write(paths); }

}  // namespace velmora
