// The C library's own text for an errno value.
#pragma once

#include <cstring>
#include <string>

namespace velmora::util {

// The system's description of `errnum` ("No such file or directory"), untranslated and with
// nothing appended. Thread-safe (unlike strerror). Header-only so that every layer can use it.
inline std::string system_error_text(int errnum) {
  const char* text = ::strerrordesc_np(errnum);
  return text != nullptr ? std::string(text) : "Unknown error " + std::to_string(errnum);
}

}  // namespace velmora::util
