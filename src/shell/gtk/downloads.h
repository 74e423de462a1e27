// Saving the web view's downloads. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <set>
#include <string>

#include "core/channel.h"

namespace velmora::shell::gtk {

// The user's download folder (g_get_user_special_dir), else the home folder.
std::string download_folder();

// The event that reports each finished download to the page: {url, path, error}, `url` the
// address the download came from (a page blob: URL), then either `path` where the file was saved
// (null on failure) or `error` the engine's reason (null on success).
inline constexpr char kDownloadFinishedEvent[] = "download-finished";

// Saves every download of `context` into download_folder() under download_file_name(): never
// over an existing file, nor over the destination of a download still running; and reports each
// as kDownloadFinishedEvent to `events`. Lives as long as the context.
class DownloadSaver {
 public:
  DownloadSaver(WebKitWebContext* context, std::shared_ptr<EventSink> events);
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, char* suggested, gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  std::shared_ptr<EventSink> events_;
  std::set<std::string> running_;  // destinations of downloads not finished yet
};

}  // namespace velmora::shell::gtk
