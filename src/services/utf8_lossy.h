// Building UTF-8 text: the lossy decoding of db/utf8.h, plus single code points. Pure and
// thread-safe.
#pragma once

#include <string>

#include "util/utf8.h"

namespace velmora::services {

// Appends one code point (a scalar value; surrogates are the caller's bug) as UTF-8.
void append_code_point(std::string& out, char32_t cp);

}  // namespace velmora::services
