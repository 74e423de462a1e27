// The page's end-to-end suite: the real program (its set-up, commands and built page) in the
// real shell under Xvfb, driven through the DOM. Flows are grouped; one run of
// velmora_page_e2e runs one group in a fresh data root (run_e2e.sh).
//
// Adding flows: a file NAME_flows.cpp (picked up by CMake) that defines
//
//   VELMORA_PAGE_FLOWS(group_name) {
//     s.flow("what it shows", [&] {
//       s.expect_page("step", "await click('new-card'); return $('x').textContent;", "…");
//       s.h.wait_until(...);            // any Harness step
//     });
//   }
//
// and one line `velmora_page_e2e_group(group_name)` in CMakeLists.txt. Each flow starts with the
// scripted chooser reset, ends with a screenshot "{group}-{flow}.png" in the test's
// `screenshots` folder and with zero policy violations in the main page.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "scripted_chooser.h"
#include "shell/gtk/shell_app.h"
#include "support/fake_provider/fake_provider.h"

namespace velmora::e2e {

class Suite {
 public:
  Suite(std::string group, Harness& h, shell::gtk::Shell& shell, ScriptedChooser& chooser)
      : group(std::move(group)), h(h), shell(shell), chooser(chooser) {}

  const std::string group;
  Harness& h;
  shell::gtk::Shell& shell;
  ScriptedChooser& chooser;

  // A fake model provider on 127.0.0.1, started on first use and kept for the run.
  testing::FakeProvider& provider();

  // The data root of this run ($XDG_DATA_HOME/Velmora) and a scratch folder beside it.
  static std::filesystem::path data_root();
  static std::filesystem::path scratch();

  // Adds one flow: `steps` adds its steps (it runs now, while the suite is being assembled).
  void flow(const std::string& name, const std::function<void()>& steps);

  // Runs `body`, an async function body, in the page with the driver's helpers in scope (see
  // driver.h: $, $$, texts, waitFor, until, el, click, fill, call, frame, sleep); `check`
  // gets its value as JSON. A body that throws fails the step with the error.
  void page(std::string name, const std::string& body, std::function<void(const nlohmann::json&)> check);
  void expect_page(std::string name, const std::string& body, nlohmann::json expected);
  // Runs `body` for its effect; the step passes when it resolves.
  void do_page(std::string name, const std::string& body);

 private:
  std::unique_ptr<testing::FakeProvider> provider_;
};

using GroupFn = void (*)(Suite&);

struct GroupRegistrar {
  GroupRegistrar(const char* name, GroupFn fn);
};

GroupFn find_group(const std::string& name);

}  // namespace velmora::e2e

#define VELMORA_PAGE_FLOWS(group)                                                          \
  static void page_flows_##group(::velmora::e2e::Suite& s);                                \
  static const ::velmora::e2e::GroupRegistrar page_registrar_##group(#group, page_flows_##group); \
  static void page_flows_##group(::velmora::e2e::Suite& s)
