// The page's generated copies of the back end's tables: the command table with the "chat-stream"
// payload, the records (record_types.h) and the failure texts (failure_table.h). Each is a TypeScript module whose
// committed text must equal what is generated here; a test fails when they drift.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::tools {

// The whole text of ui/src/bridge/commands.gen.ts.
std::string page_command_table_source();

// One generated file: its path from the source root and its text.
struct GeneratedFile {
  std::string_view path;
  std::string (*text)();
};

// Every generated file of the page.
const std::vector<GeneratedFile>& page_generated_files();

}  // namespace velmora::tools
