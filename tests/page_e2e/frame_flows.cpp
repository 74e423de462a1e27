// The sandboxed card frame under its own policy: a card's script runs and can post to the page,
// and reaches neither the page's document, nor its storage, nor its commands.
#include <memory>

#include "page_steps.h"
#include "shell/envelope.h"
#include "shell/policy.h"
#include "stderr_capture.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// The frame's Content-Security-Policy, compared byte for byte in the "policies" flow: only 'none'
// by default, inline and eval scripts, inline styles, and data: images, fonts and media, so the
// report's eval check can return 2.
constexpr const char kFramePolicy[] =
    "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval'; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:; media-src data:";

}  // namespace

VELMORA_PAGE_FLOWS(frame) {
  // Shared so the steps added below, which run after this body returns, can keep the capture
  // alive.
  auto capture = std::make_shared<StderrCapture>(Suite::scratch() / "stderr.txt");
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("intro-script", [&s, capture] {
    // Capture starts just before the page step, so any standard error written during the frame's
    // calls is recorded until the step at the flow's end reads it.
    s.h.add([capture](Harness::Next next) {
      capture->begin();
      next();
    });
    s.expect_page("the card's script posts startGame to the page from the frame's own window",
                  step("frame.introScriptRuns"),
                  json{{"rendered", true},
                       {"fromFrame", true},
                       {"origin", "null"},
                       {"playerData", {{"姓名", "林"}}},
                       {"report",
                        {{"parentDocument", "SecurityError"},
                         {"localStorage", "SecurityError"},
                         {"eval", 2},
                         {"color", "rgb(1, 2, 3)"},
                         {"handler", true},
                         {"answered", false}}},
                       {"pageStorage", "true"}});
    s.h.add([&s, capture](Harness::Next next) {
      const std::string err = capture->end();
      s.h.expect("10,000 keyless calls: none held", s.shell.held_calls() == 0, std::to_string(s.shell.held_calls()));
      // Both the lines matching the unkeyed-call message and all newlines must number at most one,
      // so the calls are not logged one by one.
      s.h.expect("10,000 keyless calls: at most one line on standard error",
                 count_lines(err, shell::kUnkeyedLine) <= 1 && std::count(err.begin(), err.end(), '\n') <= 1, err);
      next();
    });
    s.expect_page("the page still answers its own calls", step("frame.cardCount"), 0);
  });

  s.flow("policies", [&] {
    const auto& files = s.shell.context().files;
    // The main policy joins the configured CSP with the startup scripts' hashes; the page reports
    // it twice.
    const std::string main_policy =
        shell::csp_header(s.shell.context().config.security.csp, files.startup_script_hashes);
    s.expect_page("both policy headers are byte-exact", step("frame.policies"),
                  json{main_policy, kFramePolicy, main_policy, "Velmora  Velmora"});
  });
}

}  // namespace velmora::e2e
