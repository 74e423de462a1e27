/*
 * Reads the built steps' script once and builds the JavaScript text a flow runs: a call of
 * velmoraE2e.run with a step's path and argument, or of velmoraE2e.missing with a list of paths.
 */
#include "driver.h"

#include <cstdio>
#include <cstdlib>

#include "harness.h"

namespace velmora::e2e {

const std::string& page_steps_script() {
  static const std::string script = [] {
    std::string text = file_text(VELMORA_PAGE_STEPS_JS);
    if (text.empty()) {
      std::fprintf(stderr, "the page's steps are missing: %s (build the target velmora_page_steps)\n",
                   VELMORA_PAGE_STEPS_JS);
      std::_Exit(2);
    }
    return text;
  }();
  return script;
}

std::string run_expression(const PageStep& s) {
  std::string e = "velmoraE2e.run(" + nlohmann::json(s.path).dump();
  // A null argument is left out: step("cards.create") gives velmoraE2e.run("cards.create").
  if (!s.args.is_null()) e += ", " + s.args.dump();
  return e + ")";
}

std::string missing_steps_body(const std::vector<std::string>& paths) {
  return "return velmoraE2e.missing(" + nlohmann::json(paths).dump() + ");";
}

}  // namespace velmora::e2e
