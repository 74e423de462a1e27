// The window manager's close of the main window always reaches it. GTK drops a close request for
// a window outside the current grab, so while one of the shell's own modal dialogs is up (the
// question about a page that stopped answering, the notice after a reload) the close button of
// the main window would do nothing. The shell takes such requests before GTK's grab check and
// hands them to the window as GTK does without a grab: "delete-event" first, and the window is
// destroyed unless a handler keeps it. Everything else goes on to GTK unchanged. Main thread
// only; once per process, for the window that lives as long as the program.
#pragma once

#include <gtk/gtk.h>

namespace velmora::shell::gtk {

void let_close_reach(GtkWindow* window);

}  // namespace velmora::shell::gtk
