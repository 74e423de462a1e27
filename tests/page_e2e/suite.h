// The page's end-to-end suite: the real program (its set-up, commands and built page) in the
// real shell under Xvfb, driven through the DOM. Flows are grouped; one run of
// velmora_page_e2e runs one group in a fresh data root (run_e2e.sh).
//
// A flow has two halves. The C++ half (NAME_flows.cpp here) holds the process and every check
// made from outside the page: files, the database, standard error, screenshots, the fake
// provider's script and the requests it saw, real input. What runs in the page is TypeScript:
// steps, each a function exported by ui/e2e/flows/NAME.ts, built with the page's toolchain into
// one script (the target velmora_page_steps) that the suite injects at document start; the
// program's own page never holds it. Steps find elements by test id only, and every test id is in
// the table ui/src/testIds.ts: a JSX `data-testid` must be one of it, and the driver's `$`, `$$`,
// `el`, `click`, `fill` take a `TestId`, so `npm run typecheck` fails on a misspelt id in a
// component or a step. `$` and `$$` also look inside open shadow roots.
//
// Adding flows:
//   1. Steps in ui/e2e/flows/NAME.ts (a new file joins `groups` in ui/e2e/index.ts), written with
//      ui/e2e/driver.ts. A step takes one argument (JSON from C++: an object of named values, or
//      nothing) and resolves to a JSON value, which the C++ side checks:
//
//        export async function create({ names }: { names: string[] }) { ...; return texts("card-name"); }
//
//   2. A test id the page does not have yet goes into ui/src/testIds.ts with the component.
//   3. A file NAME_flows.cpp (picked up by CMake) that defines
//
//        VELMORA_PAGE_FLOWS(group_name) {
//          s.flow("what it shows", [&] {
//            s.expect_page("step", step("NAME.create", {{"names", {"雾港"}}}), json{"雾港"});
//            s.h.wait_until(...);            // any Harness step
//          });
//        }
//
//      and one line `velmora_page_e2e_group(group_name)` in CMakeLists.txt
//      (`velmora_page_e2e_accessible(group_name)` for a group that also asks the accessibility
//      bus what a screen reader finds: tests/shell/e2e/atspi.h).
//
// Each group first checks that every step path it runs names a step of the built script (a
// misspelt path fails there). Each flow starts with the scripted chooser and prompts reset, ends
// with a screenshot "{group}-{flow}.png" in the test's `screenshots` folder and with zero policy
// violations in the main page. Keep JavaScript out of the C++ files: a card's own script is card
// content and lives in the step that plants it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver.h"
#include "harness.h"
#include "scripted_chooser.h"
#include "scripted_prompts.h"
#include "shell/gtk/shell_app.h"
#include "support/fake_provider/fake_provider.h"

namespace velmora::e2e {

class Suite {
 public:
  Suite(std::string group, Harness& h, shell::gtk::Shell& shell, ScriptedChooser& chooser, ScriptedPrompts& prompts)
      : group(std::move(group)), h(h), shell(shell), chooser(chooser), prompts(prompts) {}

  const std::string group;
  Harness& h;
  shell::gtk::Shell& shell;
  ScriptedChooser& chooser;
  ScriptedPrompts& prompts;  // the shell's questions about a page that stopped answering
  bool closing = false;      // a flow asked the window to close: the run ends when it goes

  // A fake model provider on 127.0.0.1, started on first use and kept for the run.
  testing::FakeProvider& provider();

  // The data root of this run ($XDG_DATA_HOME/Velmora) and a scratch folder beside it.
  static std::filesystem::path data_root();
  static std::filesystem::path scratch();

  // Adds one flow: `steps` adds its steps (it runs now, while the suite is being assembled).
  void flow(const std::string& name, const std::function<void()>& steps);

  // Runs the page step `step` (driver.h); `check` gets its value as JSON. A step that throws
  // fails with its error.
  void page(std::string name, PageStep step, std::function<void(const nlohmann::json&)> check);
  // Runs `step` and expects its value to equal `expected`.
  void expect_page(std::string name, PageStep step, nlohmann::json expected);
  // Runs `step` for its effect; passes when it resolves.
  void do_page(std::string name, PageStep step);
  // The async function body that runs `step`, noted for check_steps(): for steps of the harness's
  // own (a real click's target).
  std::string step_body(const PageStep& step);
  // Adds a check that every page step of the group (added before or after it) is in the built
  // script: a misspelt path fails the group at its start, not halfway.
  void check_steps();

 private:
  std::unique_ptr<testing::FakeProvider> provider_;
  std::vector<std::string> paths_;
};

using GroupFn = void (*)(Suite&);

struct GroupRegistrar {
  GroupRegistrar(const char* name, GroupFn fn);
};

GroupFn find_group(const std::string& name);

}  // namespace velmora::e2e

#define VELMORA_PAGE_FLOWS(group)                                                                 \
  static void page_flows_##group(::velmora::e2e::Suite& s);                                       \
  static const ::velmora::e2e::GroupRegistrar page_registrar_##group(#group, page_flows_##group); \
  static void page_flows_##group(::velmora::e2e::Suite& s)
