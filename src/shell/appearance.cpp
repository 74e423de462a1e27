#include "shell/appearance.h"

#include <fmt/format.h>

namespace velmora::shell {
namespace {

// Chosen by start-up-to-first-paint figures under Xvfb (README, "Desktop shell"): with WebKit's
// default (always accelerated) the first frame reached the screen about 0.45 s after the load
// finished, without acceleration about 0.08 s after.
constexpr HardwareAcceleration kBuiltInAcceleration = HardwareAcceleration::never;

constexpr std::pair<std::string_view, HardwareAcceleration> kAccelerationNames[] = {
    {"default", HardwareAcceleration::webkit_default},
    {"never", HardwareAcceleration::never},
    {"always", HardwareAcceleration::always},
};

}  // namespace

bool prefers_dark(bool prefer_dark_theme, std::string_view theme_name) {
  return prefer_dark_theme || theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
}

Rgb page_background(bool dark) { return dark ? kPageBackgroundDark : kPageBackgroundLight; }

std::expected<HardwareAcceleration, std::string> hardware_acceleration(const char* value) {
  if (!value) return kBuiltInAcceleration;
  for (auto [name, policy] : kAccelerationNames)
    if (name == value) return policy;
  return std::unexpected(
      fmt::format("{} must be \"default\", \"never\" or \"always\", not \"{}\"", kHardwareAccelerationVariable, value));
}

}  // namespace velmora::shell
