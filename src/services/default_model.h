// The user's default chat model, chosen from the settings rows. Used by every command that calls a
// model on the user's behalf rather than with a model the page names (card diagnosis, translation).
// select_default_model is pure; every function is thread-safe.
#pragma once

#include <expected>
#include <string>

#include "db/settings_queries.h"
#include "models/settings.h"

namespace velmora {
class DbState;
}

namespace velmora::services {

// The `models` row ("[]" when absent) read as a list of AiModelConfig; then the first entry whose
// modelId equals the `default_model_id` row ("" when absent) byte for byte, else the first entry.
// Errors: "解析模型配置失败: {reader's message}" when any entry is bad,
// "未配置 AI 模型，请先在设置中添加模型" for an empty list.
std::expected<AiModelConfig, std::string> select_default_model(const db::SettingsMap& rows);

// What a model call needs of the chosen entry, copied out from under the lock.
struct ModelAccess {
  std::string api_key;
  std::string api_base_url;
  std::string model_name;
};

// Locks `db` only to read every settings row, choose the default model and copy its access; every
// failure is a value, so the lock is released on every path and never poisoned. Errors: the
// poisoned-lock text, get_all_settings' text unchanged, then select_default_model's.
std::expected<ModelAccess, std::string> read_default_model(DbState& db);

}  // namespace velmora::services
