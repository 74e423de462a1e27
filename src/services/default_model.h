// The choice of the user's default chat model from the settings rows, shared by card diagnosis and
// interface translation.
#pragma once

#include <expected>
#include <string>

#include "db/settings_queries.h"
#include "models/settings.h"

namespace velmora {
class DbState;
}

namespace velmora::services {

inline constexpr char kNoModelError[] = "未配置 AI 模型，请先在设置中添加模型";

// Reads `models` ("[]" when the row is absent) with the strict list reader, then picks the first
// entry whose modelId equals `default_model_id` ("" when absent) byte for byte, else the first
// entry. Failures: "解析模型配置失败: {reader's message}" (one bad entry fails the whole list),
// then kNoModelError for an empty list. Pure.
std::expected<AiModelConfig, std::string> select_default_model(const db::SettingsMap& settings);

// What a model call needs of the chosen entry, copied out from under the lock.
struct ModelAccess {
  std::string api_key;
  std::string api_base_url;
  std::string model_name;
};

// Locks `db`, reads every settings row, selects the default model, copies its access and unlocks;
// the lock is held for nothing else and is released on every path. Failures: the poisoned-lock
// text, get_all_settings' text unchanged, then select_default_model's texts.
std::expected<ModelAccess, std::string> read_default_model(DbState& db);

}  // namespace velmora::services
