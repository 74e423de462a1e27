// Steps that several groups of page flows share.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite.h"

namespace velmora::e2e {

// A C++ value as a JavaScript literal.
inline std::string lit(const nlohmann::json& v) { return v.dump(); }

// Dismisses the first-run notice of a fresh run.
inline void dismiss_welcome(Suite& s) {
  s.do_page("dismiss the first-run notice", "await click('welcome-start'); await el('card-list-view');");
}

// Answers the page's next file request with `file`.
inline void choose_file(Suite& s, std::filesystem::path file) {
  s.h.add([&s, file = std::move(file)](Harness::Next next) {
    s.chooser.queue_open(std::vector<std::string>{file.string()});
    next();
  });
}

// Queues `response` at the fake provider, for the next request that finds none queued.
inline void script(Suite& s, testing::ScriptedResponse response) {
  s.h.add([&s, response = std::move(response)](Harness::Next next) {
    s.provider().script(response);
    next();
  });
}

// Opens the fake provider's gate `gate`.
inline void release(Suite& s, std::string gate) {
  s.h.add([&s, gate = std::move(gate)](Harness::Next next) {
    s.provider().release(gate);
    next();
  });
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
