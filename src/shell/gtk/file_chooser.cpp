/*
 * Implements FileChooser with GTK's native chooser. make builds a modal dialog, and open or save
 * configures it. show stores the caller's callback in a heap Pending, connects the response
 * handler and shows the dialog, so each call returns at once. The response handler runs the
 * callback, then frees Pending and drops the dialog's reference.
 */
#include "shell/gtk/file_chooser.h"

#include <filesystem>

#include "shell/gtk/glib_text.h"

namespace velmora::shell::gtk {
namespace {

struct Pending {
  std::function<void(GtkFileChooser*, bool accepted)> done;
};

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->done(GTK_FILE_CHOOSER(dialog), response == GTK_RESPONSE_ACCEPT);
  // Pending and the dialog's reference are released only after done has read the chooser, because
  // the filenames come from it.
  delete pending;
  g_object_unref(dialog);
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Each extension becomes a glob pattern, so "png" gives "*.png".
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    for (const auto& type : f.mime_types) gtk_file_filter_add_mime_type(filter, type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

GtkFileChooserNative* make(GtkWindow* parent, GtkFileChooserAction action, const std::optional<std::string>& title) {
  // A null title leaves the title to GTK, and the two null labels keep the default button texts.
  auto* dialog = gtk_file_chooser_native_new(title ? title->c_str() : nullptr, parent, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  return dialog;
}

void show(GtkFileChooserNative* dialog, std::function<void(GtkFileChooser*, bool)> done) {
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Pending{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class NativeFileChooser final : public FileChooser {
 public:
  void open(GtkWindow* parent, const OpenDialogOptions& options,
            std::function<void(std::optional<std::vector<std::string>>)> done) override {
    auto* dialog = make(parent, GTK_FILE_CHOOSER_ACTION_OPEN, options.title);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    add_filters(chooser, options.filters);
    if (options.default_path) gtk_file_chooser_set_filename(chooser, options.default_path->c_str());
    show(dialog, [done = std::move(done)](GtkFileChooser* c, bool accepted) {
      // Cancel, or any response other than accept, answers nullopt.
      if (!accepted) return done(std::nullopt);
      std::vector<std::string> paths;
      GSList* list = gtk_file_chooser_get_filenames(c);
      // take_string frees each filename, and g_slist_free then frees only the list's links.
      for (GSList* it = list; it; it = it->next) paths.push_back(take_string(static_cast<char*>(it->data)));
      g_slist_free(list);
      done(std::move(paths));
    });
  }

  void save(GtkWindow* parent, const SaveDialogOptions& options,
            std::function<void(std::optional<std::string>)> done) override {
    auto* dialog = make(parent, GTK_FILE_CHOOSER_ACTION_SAVE, options.title);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK asks before replacing an existing file.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options.filters);
    if (options.default_path) {
      const std::filesystem::path p(*options.default_path);
      // A default path splits into a folder and a proposed name, so "docs/notes.txt" opens docs
      // with "notes.txt". A bare name sets only the name.
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    }
    show(dialog, [done = std::move(done)](GtkFileChooser* c, bool accepted) {
      if (!accepted) return done(std::nullopt);
      done(take_string(gtk_file_chooser_get_filename(c)));
    });
  }
};

}  // namespace

std::unique_ptr<FileChooser> native_file_chooser() { return std::make_unique<NativeFileChooser>(); }

}  // namespace velmora::shell::gtk
