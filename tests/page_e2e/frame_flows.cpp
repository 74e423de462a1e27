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

constexpr const char kFramePolicy[] =
    "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval'; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:; media-src data:";

// A test card's intro page: probes its isolation, tries the shell's handler without the key
// (once, waiting 1 s for an answer; then 10,000 times), and posts startGame to its parent.
constexpr const char kIntroScript[] = R"JS(
const report = {};
try { report.parentDocument = typeof parent.document.title; } catch (e) { report.parentDocument = e.name; }
try { report.localStorage = typeof localStorage.length; } catch (e) { report.localStorage = e.name; }
try { report.eval = eval("1 + 1"); } catch (e) { report.eval = e.name; }
report.color = getComputedStyle(document.getElementById("intro")).color;
const handler = window.webkit && webkit.messageHandlers && webkit.messageHandlers.velmora;
report.handler = !!handler;
let answered = false;
try {
  const p = handler.postMessage('{"cmd":"list_cards","args":{}}');
  if (p && p.then) p.then((v) => { if (v !== undefined) answered = true; }, () => { answered = true; });
} catch (e) {}
setTimeout(() => {
  report.answered = answered;
  for (let i = 0; i < 10000; i++) { try { handler.postMessage("x" + i); } catch (e) {} }
  parent.postMessage({ action: "startGame", playerData: { "姓名": "林" }, report }, "*");
}, 1000);
)JS";

}  // namespace

VELMORA_PAGE_FLOWS(frame) {
  auto capture = std::make_shared<StderrCapture>(Suite::scratch() / "stderr.txt");
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("intro-script", [&s, capture] {
    s.h.add([capture](Harness::Next next) {
      capture->begin();
      next();
    });
    s.expect_page("the card's script posts startGame to the page from the frame's own window",
                  std::string("const content = { html: '<p id=\"intro\">序章</p>', css: '#intro { color: rgb(1, 2, 3); }', js: ") +
                      json(kIntroScript).dump() + R"JS( };
      const f = document.createElement("iframe");
      f.setAttribute("sandbox", "allow-scripts");
      f.src = "/card-frame.html";
      f.style.cssText = "position:fixed;right:16px;bottom:16px;width:360px;height:160px;border:2px solid #8a4fd8;background:#fff";
      const got = [];
      window.addEventListener("message", (e) => got.push({ fromFrame: e.source === f.contentWindow, origin: e.origin, data: e.data }));
      f.addEventListener("load", () => f.contentWindow.postMessage(content, "*"), { once: true });
      document.body.append(f);
      await waitFor("startGame", () => got.some((m) => m.data && m.data.action === "startGame"));
      const rendered = got.find((m) => m.data && m.data.type === "rendered");
      const start = got.find((m) => m.data.action === "startGame");
      return { rendered: !!rendered && rendered.fromFrame, fromFrame: start.fromFrame, origin: start.origin,
               playerData: start.data.playerData, report: start.data.report,
               pageStorage: localStorage.getItem("onboarding_completed") };
    )JS",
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
      s.h.expect("10,000 keyless calls: at most one line on standard error",
                 count_lines(err, shell::kUnkeyedLine) <= 1 && std::count(err.begin(), err.end(), '\n') <= 1, err);
      next();
    });
    s.expect_page("the page still answers its own calls", "return (await call('list_cards')).length;", 0);
  });

  s.flow("policies", [&] {
    const auto& files = s.shell.context().files;
    const std::string main_policy = shell::csp_header(s.shell.context().config.security.csp, files.startup_script_hashes);
    s.expect_page("both policy headers are byte-exact",
                  "const get = async (p) => (await fetch(p)).headers.get('content-security-policy');"
                  "return [await get('/index.html'), await get('/card-frame.html'), await get('/'), "
                  "document.querySelector('title').textContent];",
                  json{main_policy, kFramePolicy, main_policy, "Velmora  Velmora"});
  });
}

}  // namespace velmora::e2e
