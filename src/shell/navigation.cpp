#include "shell/navigation.h"

#include "shell/grants.h"

namespace velmora::shell {
namespace {

// blob:velmora://localhost/…: a blob the page made.
bool is_page_blob_uri(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  return uri.starts_with(kBlob) && page_origin_of(uri.substr(kBlob.size())).local;
}

}  // namespace

bool is_page_uri(std::string_view uri) {
  return uri == "about:blank" || uri == "about:srcdoc" || page_origin_of(uri).local;
}

bool download_response(std::string_view uri, bool main_frame_main_resource) {
  return main_frame_main_resource && is_page_blob_uri(uri);
}

bool is_external_uri(std::string_view uri) {
  return uri.starts_with("http:") || uri.starts_with("https:") || uri.starts_with("mailto:") || uri.starts_with("tel:");
}

NavigationVerdict decide_navigation(const NavigationRequest& r) {
  if (r.kind == NavigationKind::new_window) {
    // Never a second window: a user's "_blank" link to an external address goes to the system.
    return r.user_gesture && is_external_uri(r.uri) ? NavigationVerdict::open_externally : NavigationVerdict::ignore;
  }
  if (r.link_clicked && (r.ctrl || r.shift) && is_external_uri(r.uri)) return NavigationVerdict::open_externally;
  return is_page_uri(r.uri) || is_page_blob_uri(r.uri) ? NavigationVerdict::use : NavigationVerdict::ignore;
}

}  // namespace velmora::shell
