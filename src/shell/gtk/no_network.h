// The web view opens no network connection of its own: the page needs none (every model call
// goes through the back end), and a card's intro page must have no way to carry what the player
// typed out of the machine. velmora://, data: and blob: never touch the network and are
// unaffected. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// Where the web view's http, https and ws requests are sent: a proxy at port 0 of the loopback
// address, where nothing can listen. Each such request fails at once, and no connection to the
// address it names is ever opened.
inline constexpr char kNowhereProxy[] = "http://127.0.0.1:0";

// The engine features that open connections ahead of a request: link preconnect (on
// <link rel="preconnect"> and on a link's activation), DNS prefetch, preconnect on early hints
// and link prefetch.
inline constexpr const char* kNetworkHintFeatures[] = {"LinkPreconnect", "LinkDNSPrefetch", "LinkPreconnectEarlyHints",
                                                       "LinkPrefetch"};

// Sends every request of the data manager's network session to kNowhereProxy.
void route_to_nowhere(WebKitWebsiteDataManager* data);

// Turns the kNetworkHintFeatures off in `settings` (an identifier this engine does not know is
// skipped).
void turn_off_network_hints(WebKitSettings* settings);

}  // namespace velmora::shell::gtk
