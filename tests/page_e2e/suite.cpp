#include "suite.h"

#include <cstdlib>
#include <map>

#include "driver.h"

namespace velmora::e2e {
namespace {

std::map<std::string, GroupFn>& groups() {
  static std::map<std::string, GroupFn> all;
  return all;
}


}  // namespace

GroupRegistrar::GroupRegistrar(const char* name, GroupFn fn) { groups()[name] = fn; }

GroupFn find_group(const std::string& name) {
  auto it = groups().find(name);
  return it == groups().end() ? nullptr : it->second;
}

testing::FakeProvider& Suite::provider() {
  if (!provider_) provider_ = std::make_unique<testing::FakeProvider>();
  return *provider_;
}

std::filesystem::path Suite::data_root() {
  const char* home = std::getenv("XDG_DATA_HOME");
  return std::filesystem::path(home ? home : "") / "Velmora";
}

std::filesystem::path Suite::scratch() {
  const char* home = std::getenv("XDG_DATA_HOME");
  auto folder = std::filesystem::path(home ? home : "") / "e2e-scratch";
  std::filesystem::create_directories(folder);
  return folder;
}

void Suite::flow(const std::string& name, const std::function<void()>& steps) {
  h.add([this, name](Harness::Next next) {
    std::printf("flow  %s\n", name.c_str());
    chooser.reset();
    next();
  });
  steps();
  h.screenshot(group + "-" + name);
  h.expect_violations(name + ": no policy violation in the main page", 0);
}

void Suite::page(std::string name, const std::string& body, std::function<void(const nlohmann::json&)> check) {
  h.js(std::move(name), std::string(kPageDriver) + body, std::move(check));
}

void Suite::expect_page(std::string name, const std::string& body, nlohmann::json expected) {
  h.expect_js(std::move(name), std::string(kPageDriver) + body, std::move(expected));
}

void Suite::do_page(std::string name, const std::string& body) {
  h.expect_js(std::move(name), std::string(kPageDriver) + body + "\nreturn true;", true);
}

}  // namespace velmora::e2e
