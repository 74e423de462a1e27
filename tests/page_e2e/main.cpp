// velmora_page_e2e GROUP: runs one group of the page's flows in the real program's window (the
// built page, the real set-up and commands) under the display run_e2e.sh provides. Prints one
// line per check and "page_e2e GROUP: N passed, M failed"; exits 1 on any failure. A group may
// end by closing the window (ending_run()).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver.h"
#include "harness.h"
#include "scripted_chooser.h"
#include "scripted_prompts.h"
#include "shell/gtk/start.h"
#include "suite.h"
#include "test_app.h"

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc != 2 || !e2e::find_group(argv[1])) {
    std::fprintf(stderr, "usage: velmora_page_e2e GROUP (a group of a *_flows.cpp file)\n");
    return 2;
  }
  static const std::string group = argv[1];
  static e2e::Harness harness;
  static std::unique_ptr<e2e::Suite> suite;

  auto chooser = std::make_unique<e2e::ScriptedChooser>();
  e2e::ScriptedChooser* scripted = chooser.get();
  auto prompts = std::make_unique<e2e::ScriptedPrompts>();
  e2e::ScriptedPrompts* scripted_prompts = prompts.get();
  shell::gtk::ShellHooks hooks;
  hooks.chooser = std::move(chooser);
  hooks.prompts = std::move(prompts);
  hooks.console_to_stdout = true;
  hooks.user_scripts = {e2e::violation_counter_script(), e2e::page_steps_script()};
  hooks.on_page_loaded = [scripted, scripted_prompts](shell::gtk::Shell& shell) {
    if (suite) return;  // later loads are the flows' own
    suite = std::make_unique<e2e::Suite>(group, harness, shell, *scripted, *scripted_prompts);
    // The page renders after its boot calls; every flow starts from the rendered page.
    suite->expect_page("the page booted", e2e::step("common.booted"), "true");
    suite->check_steps();
    e2e::find_group(group)(*suite);
    harness.run(shell.view(), [](int passed, int failed) {
      std::printf("page_e2e %s: %d passed, %d failed\n", group.c_str(), passed, failed);
      std::fflush(stdout);
      std::_Exit(failed == 0 ? 0 : 1);
    });
  };
  // A group whose last flow closes the window ends here, its remaining steps not run.
  hooks.on_closed = [](shell::gtk::Shell&) {
    harness.expect("the window closed only when a flow asked it to", suite && suite->closing);
    std::printf("page_e2e %s: %d passed, %d failed\n", group.c_str(), harness.passed(), harness.failed());
    std::fflush(stdout);
    std::_Exit(harness.failed() == 0 ? 0 : 1);
  };
  shell::gtk::start_application(e2e::test_parts(), std::move(hooks));
}
