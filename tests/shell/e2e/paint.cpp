/*
 * Reads a widget's pixels back from its toplevel's X window and keeps polling them on a GLib
 * timeout until they stop being one flat colour, then calls back once. one_flat_colour compares
 * every pixel's bytes with the first pixel's. when_painted keeps its callback in a heap Poll owned
 * by the timeout source, whose destroy notify frees it once the source is removed.
 */
#include "paint.h"

#include <cstring>

namespace velmora::e2e {

// Compares the `channels` bytes of each pixel with those of the top-left pixel, stepping rows by
// the row stride so padding at a row's end is never compared. An image with no pixels counts as
// flat.
bool one_flat_colour(GdkPixbuf* image) {
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  const int channels = gdk_pixbuf_get_n_channels(image), stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (std::memcmp(pixels + y * stride + x * channels, pixels, static_cast<size_t>(channels)) != 0) return false;
  return true;
}

void when_painted(GtkWidget* widget, std::function<void()> painted, unsigned interval_ms) {
  struct Poll {
    GtkWidget* widget;
    std::function<void()> painted;
  };
  // The Poll belongs to the source: returning G_SOURCE_REMOVE runs the destroy notify, which
  // deletes it, so `painted` runs at most once.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, interval_ms,
      [](gpointer data) -> gboolean {
        auto* poll = static_cast<Poll*>(data);
        GtkWidget* top = gtk_widget_get_toplevel(poll->widget);
        GdkWindow* window = gtk_widget_get_window(top);
        int x = 0, y = 0;
        const int width = gtk_widget_get_allocated_width(poll->widget);
        const int height = gtk_widget_get_allocated_height(poll->widget);
        // Until the widget has an X window, is mapped, is larger than 1×1 and can be placed in its
        // toplevel, there is nothing to read, so polling goes on.
        if (!window || !gtk_widget_get_mapped(poll->widget) || width <= 1 || height <= 1 ||
            !gtk_widget_translate_coordinates(poll->widget, top, 0, 0, &x, &y))
          return G_SOURCE_CONTINUE;
        GdkPixbuf* shown = gdk_pixbuf_get_from_window(window, x, y, width, height);
        // A failed read counts as not yet painted, the same as a flat image.
        const bool flat = !shown || one_flat_colour(shown);
        if (shown) g_object_unref(shown);
        if (flat) return G_SOURCE_CONTINUE;
        poll->painted();
        return G_SOURCE_REMOVE;
      },
      new Poll{widget, std::move(painted)}, [](gpointer data) { delete static_cast<Poll*>(data); });
}

}  // namespace velmora::e2e
