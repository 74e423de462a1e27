// A tiny sequential runner for steps that finish asynchronously on the GTK main loop, with the
// probes the end-to-end suites share: screenshots, the page's policy violations, reloads.
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::e2e {

class Harness {
 public:
  using Next = std::function<void()>;
  using Step = std::function<void(Next)>;

  void add(Step step) { steps_.push_back(std::move(step)); }
  // Evaluates a JS async function body in the page now (not as a step): `done` gets its resolved
  // value as JSON, or nullopt and the error's text.
  void evaluate(const std::string& body, std::function<void(std::optional<nlohmann::json>, std::string)> done);
  // Runs a JS async function body in the page; its resolved value (as JSON) goes to `check`.
  void js(std::string name, std::string body, std::function<void(const nlohmann::json&)> check);
  // Runs `body` and expects its value to equal `expected`.
  void expect_js(std::string name, std::string body, nlohmann::json expected);
  // Calls `check` now.
  void expect(std::string name, bool ok, const std::string& detail = {});
  // Polls `done` on every loop iteration; fails `name` after `limit_ms` (a safety net only).
  void wait_until(std::string name, std::function<bool()> done, unsigned limit_ms = 20000);
  // Reloads the page and waits for the load to finish (the page's scripts may still be starting).
  void reload(std::string name);
  // Writes what the web view shows to screenshot_folder() / "{file_name}.png".
  void screenshot(std::string file_name);
  // Writes the whole screen (native dialogs included) to screenshot_folder() / "{file_name}.png".
  void screenshot_screen(std::string file_name);
  // Expects `count` securitypolicyviolation events in the main page since it loaded; needs
  // violation_counter_script() among the shell's user scripts.
  void expect_violations(std::string name, std::size_t count);

  // Runs every step, then calls `finish`.
  void run(WebKitWebView* view, std::function<void(int passed, int failed)> finish);

  int passed() const { return passed_; }
  int failed() const { return failed_; }
  // The view the steps run in; null before run().
  WebKitWebView* view() const { return view_; }

 private:
  void next();

  WebKitWebView* view_ = nullptr;
  std::vector<Step> steps_;
  size_t index_ = 0;
  int passed_ = 0, failed_ = 0;
  std::function<void(int, int)> finish_;
};

// A user script (ShellHooks::user_scripts) that records the main page's securitypolicyviolation
// events from document start, before any script of the page runs.
std::string violation_counter_script();
// A function body for js(): resolves to the violations so far, "{directive} {blocked URI}" each.
inline constexpr char kReadViolations[] = "return window.__velmoraE2eViolations();";

// "screenshots" in the working directory: CTest runs each test in its own build folder.
std::filesystem::path screenshot_folder();

// The bytes of `file`; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);

// A function for js() bodies: clickBlobLink(name, text) clicks a link to a text/plain blob of
// `text` that downloads as `name` (a plain link when null), removes it and returns its URL.
inline constexpr char kClickBlobLink[] = R"JS(
function clickBlobLink(name, text) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  if (name !== null) a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  return a.href;
}
)JS";

}  // namespace velmora::e2e
