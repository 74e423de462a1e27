/*
 * Picks the user's default chat model and copies out what a call needs. read_default_model holds
 * the database lock only while it loads the settings rows and hands them to select_default_model.
 * That function parses the models list, rejects an empty one and matches the default id.
 */
#include "services/default_model.h"

#include <fmt/format.h>

#include <string_view>

#include "core/state.h"

namespace velmora::services {

namespace {

// The row's value, or `absent` when there is no such row.
std::string_view row_or(const db::SettingsMap& rows, const char* key, std::string_view absent) {
  auto it = rows.find(key);
  // The view borrows from `rows` or from `absent`, so it must not outlive either.
  return it == rows.end() ? absent : std::string_view(it->second);
}

}  // namespace

std::expected<AiModelConfig, std::string> select_default_model(const db::SettingsMap& rows) {
  auto models = ai_model_configs_from_json(row_or(rows, "models", "[]"));
  if (!models) return std::unexpected(fmt::format("解析模型配置失败: {}", models.error()));
  if (models->empty()) return std::unexpected(std::string("未配置 AI 模型，请先在设置中添加模型"));
  const std::string_view wanted = row_or(rows, "default_model_id", "");
  // Iterated by non-const reference so the matching entry can be moved out; the parsed list is
  // discarded afterwards.
  for (AiModelConfig& model : *models) {
    if (model.model_id == wanted) return std::move(model);
  }
  // No match, including an absent default_model_id that no entry carries, falls back to the first
  // entry, which exists because the empty list was rejected above.
  return std::move(models->front());
}

std::expected<ModelAccess, std::string> read_default_model(DbState& db) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto rows = db::get_all_settings(guard->conn());
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto model = select_default_model(*rows);
  if (!model) return std::unexpected(std::move(model.error()));
  // Still under the guard: the three fields are moved from the local model, not from shared state.
  return ModelAccess{std::move(model->api_key), std::move(model->api_base_url), std::move(model->model_name)};
}

}  // namespace velmora::services
