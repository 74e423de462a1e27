/*
 * Reads GTK's dark-theme preference and theme name to choose the page background, then prepares a
 * web view before its first frame. It sets the background colour from that preference. It then
 * sets the hardware-acceleration policy from the environment variable, and falls back to the
 * built-in choice when that value does not parse.
 */
#include "shell/gtk/appearance.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/appearance.h"
#include "shell/gtk/glib_text.h"

namespace velmora::shell::gtk {
namespace {

// Maps the choice onto WebKit's policy. webkit_default returns the policy the settings already
// hold, so setting it again leaves it unchanged.
WebKitHardwareAccelerationPolicy webkit_policy(HardwareAcceleration choice, WebKitSettings* settings) {
  switch (choice) {
    case HardwareAcceleration::never:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    case HardwareAcceleration::always:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case HardwareAcceleration::webkit_default:
      break;
  }
  return webkit_settings_get_hardware_acceleration_policy(settings);
}

}  // namespace

bool system_prefers_dark() {
  gboolean dark = FALSE;
  char* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
               nullptr);
  return prefers_dark(dark != FALSE, take_string(theme));
}

void prepare_first_paint(WebKitWebView* view) {
  const Rgb rgb = page_background(system_prefers_dark());
  // Channels in 0–255 are scaled to GDK's 0–1 range, so 255 gives 1.0 and 128 gives about 0.5.
  const GdkRGBA colour{rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &colour);

  auto choice = hardware_acceleration(std::getenv(kHardwareAccelerationVariable));
  if (!choice) {
    std::fprintf(stderr, "velmora: %s\n", choice.error().c_str());
    // Asks again without the variable's value, to get the built-in choice that *choice uses below.
    choice = hardware_acceleration(nullptr);
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings, webkit_policy(*choice, settings));
}

}  // namespace velmora::shell::gtk
