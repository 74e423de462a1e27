// What the web view does with a navigation or new-window request: the view shows only our
// origin, and web, mail and telephone links the user sends elsewhere open in the system's
// default handler. The page's own blob: resources are admitted and then saved as downloads, so
// no blob: link navigates the page away. Pure.
#pragma once

#include <string_view>

namespace velmora::shell {

enum class NavigationKind { navigation, new_window };
enum class NavigationVerdict { use, ignore, open_externally };

struct NavigationRequest {
  NavigationKind kind = NavigationKind::navigation;
  std::string_view uri;
  bool link_clicked = false;
  bool ctrl = false;
  bool shift = false;
  bool user_gesture = false;
};

NavigationVerdict decide_navigation(const NavigationRequest& request);

// velmora://localhost/…, about:blank and about:srcdoc.
bool is_page_uri(std::string_view uri);
// Whether a response is saved as a download instead of shown: a page blob: resource
// (blob:velmora://localhost/…) loading into the main frame.
bool download_response(std::string_view uri, bool main_frame_main_resource);
// http:, https:, mailto: and tel: addresses.
bool is_external_uri(std::string_view uri);

}  // namespace velmora::shell
