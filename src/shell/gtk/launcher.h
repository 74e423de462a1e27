// Handing addresses and files to the desktop. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "shell/services.h"

namespace velmora::shell::gtk {

// Opens `uri` with the system's default handler; the GError's text on failure.
std::optional<std::string> open_uri(const std::string& uri);

// Asks the file manager (D-Bus org.freedesktop.FileManager1.ShowItems) to show the item; when
// that fails, opens its folder. Answers null, or the error of opening the folder.
void reveal_item(const std::string& path, AnswerFn reply);

}  // namespace velmora::shell::gtk
