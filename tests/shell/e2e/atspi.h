// Questions to the accessibility bus (AT-SPI) from the end-to-end suites: what a screen reader
// finds in the program's window, and actions taken the way it takes them. Each question runs the
// agent velmora_atspi_agent in its own process while the main loop keeps answering the bus.
// Needs the private session and accessibility buses run_e2e.sh starts with VELMORA_E2E_ATSPI=1
// (a suite's CTest entry sets it). Main thread only.
//
// A question is a JSON object:
//   "find":    the nodes sought: {"role": "push button", "name": "取消", "name_has": "part of the
//              name", "states": ["focused"], "text": "part of its text"}, each key optional; role
//              names are AT-SPI's
//              ("dialog", "alert", "push button", "entry", "heading", "label", "frame", …)
//   "within":  a pattern, or patterns in turn, narrowing the search to the first node matching it
//              ({"role": "dialog", "name": "新建卡片"}); the program's own process is the start
//   "until":   "found" (the default) or "gone": asks again every 0.1 s until the nodes are there
//              (are gone) or "timeout_ms" (default 10000) passes
//   "outline": true adds the first node's named and text-bearing descendants in reading order
//   "act":     on the first node found: an action by name ("click", "press", "default") or
//              "focus"; text goes into a focused field by real keys (real_input.h)
// The answer: {"found": [{"role", "name", "states", "text"?, "description"?}...], "outline"?: [{"role", "name"?,
// "text"?}...], "acted"?: true, "error"?: "..."}. With {"tree": true} instead of "find", the answer
// is the outline of the whole scope (for looking around while writing a flow).
//
// From a page flow (tests/page_e2e; its group added with velmora_page_e2e_accessible), e.g. a
// dialog's title, then an answer to it:
//
//   const json dialog = {{"role", "dialog"}, {"name", "新建卡片"}};
//   expect_atspi(s.h, "the dialog is read", {{"find", dialog}}, [](const json& a) { return a["found"].size() == 1; });
//   atspi_act(s.h, "cancel it", {{"role", "push button"}, {"name", "取消"}}, dialog);
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace velmora::e2e {

// Adds a step: asks `question` (the program's process added as the scope) and hands the answer to
// `check`. An agent that cannot run or answer fails the step.
void atspi(Harness& h, std::string name, nlohmann::json question, std::function<void(const nlohmann::json&)> check);

// Adds a step that passes when `ok` holds for the answer (which a failure prints).
void expect_atspi(Harness& h, std::string name, nlohmann::json question, std::function<bool(const nlohmann::json&)> ok);

// Adds a step: does `act` (see above; "default" when null) on the first node matching `find`
// within `within`, waiting for it to appear; passes when the action was taken.
void atspi_act(Harness& h, std::string name, nlohmann::json find, nlohmann::json within = nlohmann::json::array(),
               nlohmann::json act = "default");

// The names of the nodes of `answer`'s "found" (or of `key`), in order: for comparing with a list.
nlohmann::json names_of(const nlohmann::json& answer, const std::string& key = "found");

}  // namespace velmora::e2e
