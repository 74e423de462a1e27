// A tiny sequential runner for steps that finish asynchronously on the GTK main loop.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::e2e {

class Harness {
 public:
  using Next = std::function<void()>;
  using Step = std::function<void(Next)>;

  void add(Step step) { steps_.push_back(std::move(step)); }
  // Runs a JS async function body in the page; its resolved value (as JSON) goes to `check`.
  void js(std::string name, std::string body, std::function<void(const nlohmann::json&)> check);
  // Runs `body` and expects its value to equal `expected`.
  void expect_js(std::string name, std::string body, nlohmann::json expected);
  // Calls `check` now.
  void expect(std::string name, bool ok, const std::string& detail = {});
  // Polls `done` on every loop iteration; fails `name` after `limit_ms` (a safety net only).
  void wait_until(std::string name, std::function<bool()> done, unsigned limit_ms = 20000);

  // Runs every step, then calls `finish`.
  void run(WebKitWebView* view, std::function<void(int passed, int failed)> finish);

  int failed() const { return failed_; }

 private:
  void next();

  WebKitWebView* view_ = nullptr;
  std::vector<Step> steps_;
  size_t index_ = 0;
  int passed_ = 0, failed_ = 0;
  std::function<void(int, int)> finish_;
};

}  // namespace velmora::e2e
