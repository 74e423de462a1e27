/*
 * Appends each part to a std::filesystem::path in order and returns the path's text.
 */
#include "util/path_join.h"

#include <filesystem>

namespace velmora::util {

std::string join_paths(std::span<const std::string> parts) {
  std::filesystem::path out;
  for (const auto& p : parts) out /= p;
  return out.string();
}

}  // namespace velmora::util
