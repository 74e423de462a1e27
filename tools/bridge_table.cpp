#include "bridge_table.h"

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "core/command_table.h"
#include "failure_table.h"
#include "models/wire.h"
#include "record_types.h"
#include "ts_types.h"

namespace velmora::tools {
namespace {

const char* arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::kText:
      return "text";
    case ArgType::kTextList:
      return "textList";
    case ArgType::kInteger:
      return "integer";
    case ArgType::kBoolean:
      return "boolean";
  }
  return "?";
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
      "// After changing either: build/dev/tools/velmora-bridge-table .\n"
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

const std::vector<GeneratedFile>& page_generated_files() {
  static const std::vector<GeneratedFile> files = {
      {"ui/src/bridge/commands.gen.ts", &page_command_table_source},
      {"ui/src/records/records.gen.ts", &page_record_types_source},
      {"ui/src/failures/texts.gen.ts", &page_failure_table_source},
  };
  return files;
}

}  // namespace velmora::tools
