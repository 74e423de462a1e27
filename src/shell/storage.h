// Where the web view keeps its persistent storage: outside the data root, so the data root keeps
// exactly its own layout. Reads the environment at every call.
#pragma once

#include <optional>
#include <string>

namespace velmora::shell {

// "$XDG_DATA_HOME/com.orvantis.velmora" (absolute, non-empty), else
// "$HOME/.local/share/com.orvantis.velmora"; nullopt when neither is usable.
std::optional<std::string> web_data_dir();
// The same with XDG_CACHE_HOME and "$HOME/.cache".
std::optional<std::string> web_cache_dir();

}  // namespace velmora::shell
