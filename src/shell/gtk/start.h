// Start-up of the desktop program: the per-process invocation key, the application context
// built on its 8 MiB thread, then the shell's loop. Main thread.
#pragma once

#include "shell/gtk/shell_app.h"

namespace velmora::shell::gtk {

// Never returns. Ends the process with status 0 once the window is closed (flushing the
// standard streams but destroying no shared state: command tasks may still be running), or
// with a fatal stop (status 101).
[[noreturn]] void start_application(ShellParts parts, ShellHooks hooks = {});

}  // namespace velmora::shell::gtk
