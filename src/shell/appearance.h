// What the window shows before the page's first frame, and the web view's hardware-acceleration
// policy. Pure.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velmora::shell {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The page's background colours; its style sheet picks one by prefers-color-scheme, which the
// web view takes from GTK's theme preference.
inline constexpr Rgb kPageBackgroundLight{0xf6, 0xf4, 0xef};
inline constexpr Rgb kPageBackgroundDark{0x1d, 0x1e, 0x21};

// GTK prefers a dark theme: the application setting is on, or the theme's name ends in "-dark"
// or ":dark".
bool prefers_dark(bool prefer_dark_theme, std::string_view theme_name);

// The colour the view shows until the page's first frame.
Rgb page_background(bool dark);

enum class HardwareAcceleration { webkit_default, never, always };

// Overrides the built-in choice ("never"): "default" (WebKit's own, always accelerated), "never"
// or "always".
inline constexpr char kHardwareAccelerationVariable[] = "VELMORA_HARDWARE_ACCELERATION";

// The policy for the variable's value (null: unset, the built-in choice). Any other value is an
// error naming the accepted ones.
std::expected<HardwareAcceleration, std::string> hardware_acceleration(const char* value);

}  // namespace velmora::shell
