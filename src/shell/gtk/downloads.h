// Saving the web view's downloads. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <set>
#include <string>

namespace velmora::shell::gtk {

// The user's download folder (g_get_user_special_dir), else the home folder.
std::string download_folder();

// Saves every download of `context` into download_folder() under download_file_name(): never
// over an existing file, nor over the destination of a download still running. Lives as long as
// the context.
class DownloadSaver {
 public:
  explicit DownloadSaver(WebKitWebContext* context);
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, char* suggested, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  std::set<std::string> running_;  // destinations of downloads not finished yet
};

}  // namespace velmora::shell::gtk
