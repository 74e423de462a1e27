// The chooser options of a page's <input type="file">. Pure.
#pragma once

#include <span>
#include <string>

#include "shell/services.h"

namespace velmora::shell {

// `accept` holds the input's accepted types: MIME types ("image/png", "image/*") and extensions
// (".png"); anything else is skipped. They make one filter, named by them in order; none (any
// file) when nothing is left.
OpenDialogOptions file_input_options(std::span<const std::string> accept, bool multiple);

}  // namespace velmora::shell
