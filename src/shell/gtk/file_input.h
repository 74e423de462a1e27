// The page's <input type="file">, answered through the scriptable chooser. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/file_chooser.h"

namespace velmora::shell::gtk {

// Opens `chooser` with the input's accepted types and `multiple` (shell/file_input.h), holding a
// reference to `request` until it answers: the chosen files (the first only, unless multiple),
// or a cancel.
void run_file_input(FileChooser& chooser, GtkWindow* parent, WebKitFileChooserRequest* request);

}  // namespace velmora::shell::gtk
