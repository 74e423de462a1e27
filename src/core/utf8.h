// UTF-8 checks for bytes that come from the file system.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF). Runs of ASCII are skipped eight bytes at a time.
bool is_utf8(std::string_view bytes);

// `bytes` with every ill-formed byte replaced by U+FFFD; well-formed input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmora
