/*
 * Answers a web view's file input through the FileChooser, passing on the input's MIME types and
 * its multiple flag.
 */
#include "shell/gtk/file_input.h"

#include <string>
#include <vector>

#include "shell/file_input.h"

namespace velmora::shell::gtk {

void run_file_input(FileChooser& chooser, GtkWindow* parent, WebKitFileChooserRequest* request) {
  std::vector<std::string> accept;
  if (const gchar* const* types = webkit_file_chooser_request_get_mime_types(request))
    for (; *types; ++types) accept.emplace_back(*types);
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
  // Keeps the request alive across the asynchronous dialog; the callback releases it on every
  // path.
  g_object_ref(request);
  chooser.open(parent, file_input_options(accept, multiple),
               [request, multiple](std::optional<std::vector<std::string>> paths) {
                 // An empty choice is handled as a cancel.
                 if (!paths || paths->empty()) {
                   webkit_file_chooser_request_cancel(request);
                 } else {
                   if (!multiple) paths->resize(1);
                   std::vector<const char*> files;
                   for (const auto& p : *paths) files.push_back(p.c_str());
                   // WebKit expects a null-terminated array. The pointers stay valid while paths
                   // lives.
                   files.push_back(nullptr);
                   webkit_file_chooser_request_select_files(request, files.data());
                 }
                 g_object_unref(request);
               });
}

}  // namespace velmora::shell::gtk
