#include "services/default_model.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/state.h"

namespace velmora::services {

std::expected<AiModelConfig, std::string> select_default_model(const db::SettingsMap& settings) {
  auto models_row = settings.find("models");
  auto models = ai_model_configs_from_json(models_row != settings.end() ? std::string_view(models_row->second) : "[]");
  if (!models) return std::unexpected(fmt::format("解析模型配置失败: {}", models.error()));
  if (models->empty()) return std::unexpected(kNoModelError);
  auto id_row = settings.find("default_model_id");
  const std::string_view wanted = id_row != settings.end() ? std::string_view(id_row->second) : "";
  auto chosen = std::find_if(models->begin(), models->end(), [&](const AiModelConfig& m) { return m.model_id == wanted; });
  if (chosen == models->end()) chosen = models->begin();
  return std::move(*chosen);
}

std::expected<ModelAccess, std::string> read_default_model(DbState& db) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto rows = db::get_all_settings(guard->conn());
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto model = select_default_model(*rows);
  if (!model) return std::unexpected(std::move(model.error()));
  return ModelAccess{std::move(model->api_key), std::move(model->api_base_url), std::move(model->model_name)};
}

}  // namespace velmora::services
