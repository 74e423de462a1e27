// The user's default chat model, chosen from the settings rows. Used by every command that calls a
// model on the user's behalf rather than with a model the page names (card diagnosis, translation).
// Pure and thread-safe.
#pragma once

#include <expected>
#include <string>

#include "db/settings_queries.h"
#include "models/settings.h"

namespace velmora::services {

// The `models` row ("[]" when absent) read as a list of AiModelConfig; then the first entry whose
// modelId equals the `default_model_id` row ("" when absent) byte for byte, else the first entry.
// Errors: "解析模型配置失败: {reader's message}" when any entry is bad,
// "未配置 AI 模型，请先在设置中添加模型" for an empty list.
std::expected<AiModelConfig, std::string> select_default_model(const db::SettingsMap& rows);

}  // namespace velmora::services
