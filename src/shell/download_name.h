// The name a download is saved under in the download folder. Pure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora::shell {

// The name given when nothing usable is left of the suggested one.
inline constexpr std::string_view kDefaultDownloadName = "download";

// The last segment of `suggested` ("/" and "\" both separate), with control characters as "_"
// and leading dots removed (a download never lands as a hidden file), cut to 255 bytes at a
// UTF-8 boundary; kDefaultDownloadName when nothing is left. While `taken` says a name is in
// use, " (1)", " (2)", … go before the extension (from the last dot).
std::string download_file_name(std::string_view suggested, const std::function<bool(const std::string& name)>& taken);

}  // namespace velmora::shell
