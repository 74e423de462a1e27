// Real input through the X server's XTEST extension. The events take the path a person's pointer
// and keyboard take (X server → GDK → web view), so they reach what the user would reach: an
// element covered by another, a focused frame that swallows keys, the shell's own key handling.
// DOM events made in script skip all of that. Main thread only; needs an X display (Xvfb).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace velmora::e2e {

// Adds a step: runs `where`, a JS async function body resolving to {x, y} in CSS pixels of the
// page's viewport (e.g. an element's centre), moves the pointer there and clicks the primary
// button. The step fails when `where` fails or resolves to anything else.
void real_click(Harness& h, std::string name, std::string where);

// Adds a step: clicks the centre of the widget `find` returns (e.g. a button of a native
// dialog). The step fails when `find` returns null.
void real_click_widget(Harness& h, std::string name, std::function<GtkWidget*()> find);

// Adds a step: presses and releases the key `keysym` (an X keysym name: "Escape", "Home", "a")
// with `modifiers` ("Control_L", "Shift_L", "Alt_L", …) held, after giving the window the
// keyboard focus.
void real_key(Harness& h, std::string name, std::string keysym, std::vector<std::string> modifiers = {});

// Adds a step: types `text` (letters, digits, space and ASCII punctuation of a US layout), one key
// every `interval_ms`; the step ends after the last key's release has been sent. `on_last_key`
// (when set) runs as soon as the X server has handled the last key.
void real_type(Harness& h, std::string name, std::string text, unsigned interval_ms,
               std::function<void()> on_last_key = {});

// Asks `window` to close as a window manager's close button does: WM_DELETE_WINDOW through the
// X server.
void wm_close(GtkWindow* window);

// Adds a step: asks the view's window to close as a window manager does, with a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS protocol sent to it through the X server.
void real_close(Harness& h, std::string name);

// A JS function for `where` bodies: centreOf(element) → {x, y} of its bounding box's centre.
inline constexpr char kCentreOf[] = R"JS(
function centreOf(e) {
  const r = e.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}
)JS";

}  // namespace velmora::e2e
