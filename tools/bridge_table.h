// The page's copy of the command table and of the "chat-stream" payload, generated from the back
// end's: a TypeScript module that the page's bridge client types its calls and the stream's events
// with. The committed file must equal this text; a test fails when they drift.
#pragma once

#include <string>

namespace velmora::tools {

// The whole text of ui/src/bridge/commands.gen.ts.
std::string page_command_table_source();

}  // namespace velmora::tools
