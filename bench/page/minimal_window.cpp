// velmora_page_minimal_window EXEC_NS: the first-paint baseline. A bare WebKitGTK window of the
// program's size, showing one line of text with the program's web-view settings; prints the
// nanoseconds from EXEC_NS until its pixels are no longer one flat colour.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdlib>

#include "bench/support/child_process.h"
#include "paint.h"
#include "shell/gtk/appearance.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static const std::int64_t start = std::atoll(argv[1]);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  velmora::shell::gtk::prepare_first_paint(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>Velmora 雾港</p>", "about:blank");
  gtk_widget_show_all(window);
  velmora::e2e::when_painted(view, [] { velmora::bench::exit_printing_ns_since(start); });
  gtk_main();
  return 1;
}
