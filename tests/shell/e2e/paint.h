// What a widget shows on the screen (the X window's pixels, not a rendering made on request).
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace velmora::e2e {

// Whether every pixel of `image` has the same colour.
bool one_flat_colour(GdkPixbuf* image);

// Calls `painted` once `widget`'s pixels on the screen are no longer one flat colour (the page's
// first frame has reached the screen), polling every `interval_ms`. Under Xvfb one poll of a
// 1280×800 view takes about 5 ms of the main loop, so a poll per 60 Hz frame keeps the probe from
// slowing much of what it measures.
void when_painted(GtkWidget* widget, std::function<void()> painted, unsigned interval_ms = 16);

}  // namespace velmora::e2e
