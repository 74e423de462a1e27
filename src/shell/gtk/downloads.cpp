/*
 * Picks a fresh destination in the download folder for each download the web context starts, and
 * reports the end of each download as a JSON event. The chosen path and any failure message are
 * stored as data on the download object. running_ holds the destinations in use, so a candidate
 * name taken by a running download is refused. on_finished reads both, frees the name and emits
 * the report.
 */
#include "shell/gtk/downloads.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/download_name.h"
#include "shell/gtk/glib_text.h"

namespace velmora::shell::gtk {
namespace {

namespace fs = std::filesystem;

constexpr char kDestinationKey[] = "velmora-destination";
constexpr char kErrorKey[] = "velmora-error";

}  // namespace

std::string download_folder() {
  // Creates the folder when it is missing; if it still is not a directory, the home folder is
  // used.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (fs::is_directory(dir, ec)) return dir;
  }
  return g_get_home_dir();
}

DownloadSaver::DownloadSaver(WebKitWebContext* context, std::shared_ptr<EventSink> events)
    : events_(std::move(events)) {
  g_signal_connect(context, "download-started", G_CALLBACK(&DownloadSaver::on_started), this);
}

void DownloadSaver::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(&DownloadSaver::on_decide_destination), self);
  g_signal_connect(download, "failed", G_CALLBACK(&DownloadSaver::on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(&DownloadSaver::on_finished), self);  // after "failed" too
}

gboolean DownloadSaver::on_decide_destination(WebKitDownload* download, char* suggested, gpointer data) {
  auto* self = static_cast<DownloadSaver*>(data);
  const fs::path folder = download_folder();
  // A missing suggestion is passed on as an empty name.
  const std::string name = download_file_name(suggested ? suggested : "", [&](const std::string& candidate) {
    const fs::path path = folder / candidate;
    std::error_code ec;
    // A dangling symbolic link counts as taken: writing there would follow it.
    return self->running_.contains(path.string()) || fs::symlink_status(path, ec).type() != fs::file_type::not_found;
  });
  const std::string path = (folder / name).string();
  // The name is reserved before the engine writes, so a download that starts next sees it as
  // taken.
  self->running_.insert(path);
  g_object_set_data_full(G_OBJECT(download), kDestinationKey, g_strdup(path.c_str()), g_free);
  // With overwrite off, a file that appears at the path after the check is not replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, take_string(g_filename_to_uri(path.c_str(), nullptr, nullptr)).c_str());
  // TRUE tells WebKit that the destination has been decided here.
  return TRUE;
}

void DownloadSaver::on_failed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data_full(G_OBJECT(download), kErrorKey, g_strdup(error ? error->message : "download failed"), g_free);
}

void DownloadSaver::on_finished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<DownloadSaver*>(data);
  const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kDestinationKey));
  const auto* error = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kErrorKey));
  // Frees the reserved name whether the download succeeded or failed.
  if (path) self->running_.erase(path);
  const char* url = webkit_uri_request_get_uri(webkit_download_get_request(download));
  nlohmann::ordered_json report = {{"url", url ? url : ""}, {"path", nullptr}, {"error", nullptr}};
  // An error takes precedence over a path; when neither was recorded, the report says "no
  // destination".
  if (error)
    report["error"] = error;
  else if (path)
    report["path"] = path;
  else
    report["error"] = "no destination";
  // Invalid UTF-8 in the URL, path or message is replaced instead of throwing.
  self->events_->emit(kDownloadFinishedEvent,
                      report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace velmora::shell::gtk
