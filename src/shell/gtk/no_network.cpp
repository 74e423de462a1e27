/*
 * Applies the two network cut-offs declared in no_network.h. One replaces the data manager's proxy
 * settings with the dead proxy, and the other switches engine features off in a view's settings;
 * each frees what it creates itself.
 */
#include "shell/gtk/no_network.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace velmora::shell::gtk {

void route_to_nowhere(WebKitWebsiteDataManager* data) {
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(kNowhereProxy, nullptr);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
}

void turn_off_network_hints(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view id = webkit_feature_get_identifier(feature);
    // The list holds only the features this engine knows, so a name in kNetworkHintFeatures that
    // it lacks is never matched and nothing happens for it.
    if (std::ranges::find(kNetworkHintFeatures, id) != std::end(kNetworkHintFeatures))
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

}  // namespace velmora::shell::gtk
