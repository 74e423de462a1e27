// Page steps whose bodies may wait on a command's answer: `until(what, fn)` is the driver's
// waitFor for a condition that needs a call (it awaits `fn`).
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "suite.h"

namespace velmora::e2e {

inline constexpr char kUntil[] = R"JS(
async function until(what, fn, ms = 15000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}
)JS";

inline void expect_page(Suite& s, std::string name, const std::string& body, nlohmann::json expected) {
  s.expect_page(std::move(name), kUntil + body, std::move(expected));
}
inline void do_page(Suite& s, std::string name, const std::string& body) { s.do_page(std::move(name), kUntil + body); }
inline void page(Suite& s, std::string name, const std::string& body, std::function<void(const nlohmann::json&)> check) {
  s.page(std::move(name), kUntil + body, std::move(check));
}

// A C++ value as a JavaScript literal.
inline std::string lit(const nlohmann::json& v) { return v.dump(); }

// Dismisses the first-run notice of a fresh run.
inline void dismiss_welcome(Suite& s) {
  s.do_page("dismiss the first-run notice", "await click('welcome-start'); await el('card-list-view');");
}

// Changes the stored settings behind the page's back (`change` is a body over `st`), then reloads
// so that the page boots with them: the page writes its own whole copy with every change.
inline void plant(Suite& s, const std::string& what, const std::string& change) {
  do_page(s, "plant " + what,
          "const st = await call('get_settings');" + change + "await call('update_settings', { settingsJson: JSON.stringify(st) });");
  s.h.reload("reload with " + what);
  s.do_page("the page booted again", "await waitFor('boot', () => document.documentElement.dataset.ready);");
}

}  // namespace velmora::e2e
