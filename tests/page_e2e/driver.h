// The page's end-to-end steps: TypeScript in ui/e2e, built into one script
// (ui/scripts/build-steps.mjs) that the page suite and the page benchmark inject at document start
// into the page they drive. A flow runs a step by its path with one JSON argument.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::e2e {

// The built steps' script (read once from the build folder); aborts when it was not built.
const std::string& page_steps_script();

// A step of the script: `path` names it ("cards.create" is the function `create` exported by
// ui/e2e/flows/cards.ts); `args` is its one argument (null: none), its keys in the order written.
struct PageStep {
  std::string path;
  nlohmann::ordered_json args;
};

inline PageStep step(std::string path, nlohmann::ordered_json args = nullptr) {
  return {std::move(path), std::move(args)};
}

// The JS expression `velmoraE2e.run(path, args)`: the step's promise.
std::string run_expression(const PageStep& s);

// An async function body that resolves to the step's value.
inline std::string run_body(const PageStep& s) { return "return await " + run_expression(s) + ";"; }

// An async function body that resolves to the paths of `paths` that name no step of the script.
std::string missing_steps_body(const std::vector<std::string>& paths);

}  // namespace velmora::e2e
