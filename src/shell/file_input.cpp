/*
 * Builds the open-dialog options for a file input from its accept list.
 */
#include "shell/file_input.h"

namespace velmora::shell {

OpenDialogOptions file_input_options(std::span<const std::string> accept, bool multiple) {
  OpenDialogOptions options;
  options.multiple = multiple;
  FileFilter filter;
  for (const auto& type : accept) {
    if (type.size() > 1 && type.starts_with('.'))
      filter.extensions.push_back(type.substr(1));
    else if (type.find('/') != std::string::npos)
      filter.mime_types.push_back(type);
    else
      continue;
    if (!filter.name.empty()) filter.name += ", ";
    filter.name += type;
  }
  if (!filter.name.empty()) options.filters.push_back(std::move(filter));
  return options;
}

}  // namespace velmora::shell
