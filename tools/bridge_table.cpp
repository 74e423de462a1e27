#include "bridge_table.h"

#include <fmt/format.h>

#include "core/command_table.h"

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

}  // namespace

std::string page_command_table_source() {
  std::string out =
      "// Generated from the back end's command table by velmora-bridge-table; do not edit.\n"
      "// After changing the table: build/test/tools/velmora-bridge-table > ui/src/bridge/commands.gen.ts\n"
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
  out += "} as const;\n";
  return out;
}

}  // namespace velmora::tools
