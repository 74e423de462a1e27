/*
 * Builds per-user folder paths for the web view's storage from an XDG variable, falling back to
 * HOME.
 */
#include "shell/storage.h"

#include <cstdlib>
#include <string_view>

namespace velmora::shell {
namespace {

constexpr std::string_view kFolder = "/com.orvantis.velmora";

std::optional<std::string> xdg_dir(const char* variable, std::string_view home_relative) {
  const char* xdg = std::getenv(variable);
  // An unset, empty or relative value falls through to HOME; for example, HOME=/h with no
  // XDG_CACHE_HOME gives /h/.cache followed by the folder.
  if (xdg && xdg[0] == '/') return std::string(xdg) + std::string(kFolder);
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::nullopt;
  return std::string(home) + std::string(home_relative) + std::string(kFolder);
}

}  // namespace

std::optional<std::string> web_data_dir() { return xdg_dir("XDG_DATA_HOME", "/.local/share"); }
std::optional<std::string> web_cache_dir() { return xdg_dir("XDG_CACHE_HOME", "/.cache"); }

}  // namespace velmora::shell
