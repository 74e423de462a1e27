// Text handed over by GLib.
#pragma once

#include <glib.h>

#include <string>

namespace velmora::shell::gtk {

// The text of a newly allocated GLib string (empty for null), which is freed.
inline std::string take_string(char* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

}  // namespace velmora::shell::gtk
