/*
 * Splices the caller's versions JSON text, unchanged, in as the argument of take.
 */
#include "shell/page_calls.h"

namespace velmora::shell {

std::string keep_take_script(std::string_view versions_json) {
  std::string script = "window.__VELMORA_SHELL_CALLS__?.take(";
  script += versions_json;
  script += ") ?? null;";
  return script;
}

}  // namespace velmora::shell
