#include "bridge_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "core/command_table.h"
#include "models/wire.h"

namespace velmora::tools {
namespace {

const char* arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::kText: return "text";
    case ArgType::kTextList: return "textList";
    case ArgType::kInteger: return "integer";
    case ArgType::kBoolean: return "boolean";
  }
  return "?";
}

// The TypeScript type of a member of a written record. Only the member types that event
// payloads use are mapped; another type fails to compile here.
template <class M>
struct TsType;
template <>
struct TsType<std::string> {
  static std::string name() { return "string"; }
};
template <>
struct TsType<std::int64_t> {
  static std::string name() { return "number"; }
};
template <json::FixedText S>
struct TsType<json::Const<S>> {
  static std::string name() { return fmt::format("\"{}\"", json::Const<S>::kText); }
};

// "{ key: type; ... }" of record R, its keys in the order they are written.
template <class R>
std::string ts_object() {
  std::string members;
  std::apply(
      [&](const auto&... field) {
        ((members += fmt::format("{}{}: {}", members.empty() ? "" : "; ", field.key,
                                 TsType<typename std::remove_cvref_t<decltype(field)>::Member>::name())),
         ...);
      },
      json::table<R>.fields);
  return "{ " + members + " }";
}

// A union type, one line per alternative of the variant V.
template <class V>
struct TsUnion;
template <class... R>
struct TsUnion<std::variant<R...>> {
  static std::string lines() { return ((fmt::format("  | {}\n", ts_object<R>())) + ...); }
};

}  // namespace

std::string page_command_table_source() {
  std::string out =
      "// Generated from the back end's command table and event record by velmora-bridge-table; do not edit.\n"
      "// After changing either: build/test/tools/velmora-bridge-table > ui/src/bridge/commands.gen.ts\n"
      "// Per command: its arguments in the order the back end takes them, and its reply kind.\n"
      "export const COMMAND_TABLE = {\n";
  for (const CommandRow& row : command_table()) {
    std::string args;
    for (const ArgSpec& arg : row.args()) {
      if (!args.empty()) args += ", ";
      args += fmt::format("[\"{}\", \"{}\"]", arg.key, arg_type_name(arg.type));
    }
    out += fmt::format("  {}: {{ args: [{}], reply: \"{}\" }},\n", row.name, args, reply_kind_name(row.reply));
  }
  out += "} as const;\n\n";
  out += "/** The payload of one \"chat-stream\" event, keys as the back end writes them. */\n";
  out += "export type ChatStreamEvent =\n" + TsUnion<ChatStreamEvent>::lines();
  out.back() = ';';
  out += "\n";
  return out;
}

}  // namespace velmora::tools
