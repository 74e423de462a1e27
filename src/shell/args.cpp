/*
 * Pulls typed arguments out of a call's JSON object by key. Each getter starts from arg_value's
 * lookup, then checks the JSON type and reports failures through invalid_type, so every error
 * names the key, the command, and what was found against what was expected.
 */
#include "shell/args.h"

#include <fmt/format.h>

#include "json/found.h"

namespace velmora::shell {

std::string invalid_type(std::string_view key, std::string_view command, const nlohmann::json& found,
                         std::string_view expected) {
  return fmt::format("invalid args `{}` for command `{}`: invalid type: {}, expected {}", key, command,
                     json::describe_found(found), expected);
}

ArgResult<const nlohmann::json*> arg_value(const nlohmann::json& args, std::string_view key, std::string_view command) {
  // Arguments that are not a JSON object count as having no keys, so they give the missing-key
  // error rather than a type error.
  auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end())
    return std::unexpected(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                                       command, command, key));
  return &*it;
}

ArgResult<std::string> arg_string(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto v = arg_value(args, key, command);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_string()) return std::unexpected(invalid_type(key, command, **v, "a string"));
  return (*v)->get<std::string>();
}

ArgResult<std::vector<std::string>> arg_strings(const nlohmann::json& args, std::string_view key,
                                                std::string_view command) {
  auto v = arg_value(args, key, command);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_array()) return std::unexpected(invalid_type(key, command, **v, "a sequence"));
  std::vector<std::string> out;
  for (const auto& item : **v) {
    // One wrong element fails the whole call, and the message describes that element, not the
    // array.
    if (!item.is_string()) return std::unexpected(invalid_type(key, command, item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

ArgResult<std::uint64_t> arg_u64(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto v = arg_value(args, key, command);
  if (!v) return std::unexpected(v.error());
  // A JSON integer may be stored signed even when positive, so non-negative signed values are
  // accepted too; floats such as 3.0, and negatives, fail with expected "u64".
  if ((*v)->is_number_unsigned() || ((*v)->is_number_integer() && (*v)->get<std::int64_t>() >= 0))
    return (*v)->get<std::uint64_t>();
  return std::unexpected(invalid_type(key, command, **v, "u64"));
}

ArgResult<std::optional<std::string>> arg_optional_string(const nlohmann::json& args, std::string_view key,
                                                          std::string_view command) {
  auto it = args.is_object() ? args.find(key) : args.end();
  // Unlike arg_value, an explicit null counts as absent here.
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return std::unexpected(invalid_type(key, command, *it, "a string"));
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace velmora::shell
