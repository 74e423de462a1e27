/*
 * Joins the parts with path's /= operator, so an absolute part discards everything before it.
 */
#include "shell/path_join.h"

#include <filesystem>

namespace velmora::shell {

std::string join_paths(std::span<const std::string> parts) {
  std::filesystem::path out;
  for (const auto& p : parts) out /= p;
  return out.string();
}

}  // namespace velmora::shell
