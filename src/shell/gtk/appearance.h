// The system's light or dark preference, and the web view's look before the page's first frame.
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// GTK's settings prefer a dark theme (shell/appearance.h: prefers_dark).
bool system_prefers_dark();

// Shows the page's background colour until the first frame, and sets the hardware-acceleration
// policy: the built-in choice, or VELMORA_HARDWARE_ACCELERATION's (an unknown value writes one
// line on standard error and keeps the built-in choice).
void prepare_first_paint(WebKitWebView* view);

}  // namespace velmora::shell::gtk
