// Joining path texts as std::filesystem::path::operator/= does: an absolute component starts
// over, nothing is normalised. Pure.
#pragma once

#include <span>
#include <string>

namespace velmora::util {

std::string join_paths(std::span<const std::string> parts);

}  // namespace velmora::util
