// The native open and save dialogs, behind an interface so that tests can script the answers.
// The page's dialog|open and its <input type="file"> both go through open().
// Main thread only. Never runs a nested loop: the answer comes from the dialog's response.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/services.h"

namespace velmora::shell::gtk {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Answers the chosen paths (one unless multiple), or nullopt when cancelled.
  virtual void open(GtkWindow* parent, const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual void save(GtkWindow* parent, const SaveDialogOptions& options,
                    std::function<void(std::optional<std::string>)> done) = 0;
};

// GtkFileChooserNative, modal.
std::unique_ptr<FileChooser> native_file_chooser();

}  // namespace velmora::shell::gtk
