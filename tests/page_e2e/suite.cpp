/*
 * Keeps a name-to-function table of flow groups and the Suite methods that turn a group's flows
 * into queued harness steps. A group registers itself from a static object in its own file, and
 * find_group looks it up by name. flow() wraps a flow's steps with a reset step before them and a
 * screenshot and a policy check after them. Every page step records its path, so check_steps can
 * ask the built script which of those paths it lacks.
 */
#include "suite.h"

#include <cstdlib>
#include <map>

#include "driver.h"

namespace velmora::e2e {
namespace {

// The table is a function-local static, so it exists before its first use even when a registrar in
// another file runs during static initialization ahead of this file's globals.
std::map<std::string, GroupFn>& groups() {
  static std::map<std::string, GroupFn> all;
  return all;
}

}  // namespace

// A second group registered under the same name replaces the first.
GroupRegistrar::GroupRegistrar(const char* name, GroupFn fn) { groups()[name] = fn; }

GroupFn find_group(const std::string& name) {
  auto it = groups().find(name);
  // An unknown name gives nullptr, which the caller has to handle.
  return it == groups().end() ? nullptr : it->second;
}

testing::FakeProvider& Suite::provider() {
  // The provider is created on first call, and every later call returns the same one, so its
  // address and recorded requests stay the same for the whole run.
  if (!provider_) provider_ = std::make_unique<testing::FakeProvider>();
  return *provider_;
}

std::filesystem::path Suite::data_root() {
  const char* home = std::getenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset, this is the relative path "Velmora".
  return std::filesystem::path(home ? home : "") / "Velmora";
}

std::filesystem::path Suite::scratch() {
  const char* home = std::getenv("XDG_DATA_HOME");
  auto folder = std::filesystem::path(home ? home : "") / "e2e-scratch";
  // This runs on every call, and the throwing overload of create_directories raises
  // filesystem_error if the folder cannot be made.
  std::filesystem::create_directories(folder);
  return folder;
}

void Suite::flow(const std::string& name, const std::function<void()>& steps) {
  h.add([this, name](Harness::Next next) {
    std::printf("flow  %s\n", name.c_str());
    chooser.reset();
    prompts.reset();
    next();
  });
  // steps() runs now, while the suite is assembled, so everything it adds lands between the reset
  // step above and the screenshot and check below.
  steps();
  h.screenshot(group + "-" + name);
  h.expect_violations(name + ": no policy violation in the main page", 0);
}

void Suite::page(std::string name, PageStep step, std::function<void(const nlohmann::json&)> check) {
  h.js(std::move(name), step_body(step), std::move(check));
}

void Suite::expect_page(std::string name, PageStep step, nlohmann::json expected) {
  h.expect_js(std::move(name), step_body(step), std::move(expected));
}

void Suite::do_page(std::string name, PageStep step) {
  paths_.push_back(step.path);
  // The step is awaited inside the body and the body must return true, so a step that rejects
  // fails the expectation.
  h.expect_js(std::move(name), "await " + run_expression(step) + "; return true;", true);
}

std::string Suite::step_body(const PageStep& step) {
  paths_.push_back(step.path);
  return run_body(step);
}

void Suite::check_steps() {
  h.add([this](Harness::Next next) {
    // paths_ is read when this queued step runs, not when check_steps is called, so paths added
    // after the call are checked too. If evaluation fails, the error text becomes the failure's
    // detail.
    h.evaluate(missing_steps_body(paths_), [this, next](std::optional<nlohmann::json> missing, std::string error) {
      h.expect("every page step of the group is in the built script", missing && missing->empty(),
               missing ? "missing: " + missing->dump() : error);
      next();
    });
  });
}

}  // namespace velmora::e2e
