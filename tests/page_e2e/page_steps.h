// Steps that several groups of page flows share.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "suite.h"

namespace velmora::e2e {

// A C++ value as a JavaScript literal.
inline std::string lit(const nlohmann::json& v) { return v.dump(); }

// Dismisses the first-run notice of a fresh run.
inline void dismiss_welcome(Suite& s) {
  s.do_page("dismiss the first-run notice", "await click('welcome-start'); await el('card-list-view');");
}

// Changes the stored settings behind the page's back (`change` is a body over `st`), then reloads
// so that the page boots with them: the page writes its own whole copy with every change.
inline void plant(Suite& s, const std::string& what, const std::string& change) {
  s.do_page("plant " + what,
            "const st = await call('get_settings');" + change + "await call('update_settings', { settingsJson: JSON.stringify(st) });");
  s.h.reload("reload with " + what);
  s.do_page("the page booted again", "await waitFor('boot', () => document.documentElement.dataset.ready);");
}

}  // namespace velmora::e2e
