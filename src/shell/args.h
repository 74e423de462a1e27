// Taking a service call's arguments by key, with the bridge's argument error texts:
// "invalid args `{key}` for command `{command}`: {cause}". Pure.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::shell {

template <typename T>
using ArgResult = std::expected<T, std::string>;

ArgResult<std::string> arg_string(const nlohmann::json& args, std::string_view key, std::string_view command);
ArgResult<std::vector<std::string>> arg_strings(const nlohmann::json& args, std::string_view key,
                                                std::string_view command);
ArgResult<std::uint64_t> arg_u64(const nlohmann::json& args, std::string_view key, std::string_view command);
// Absent or null gives nullopt.
ArgResult<std::optional<std::string>> arg_optional_string(const nlohmann::json& args, std::string_view key,
                                                          std::string_view command);
// The raw value; absent is the missing-key error.
ArgResult<const nlohmann::json*> arg_value(const nlohmann::json& args, std::string_view key, std::string_view command);

std::string invalid_type(std::string_view key, std::string_view command, const nlohmann::json& found,
                         std::string_view expected);

}  // namespace velmora::shell
