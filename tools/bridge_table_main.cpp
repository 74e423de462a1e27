// velmora-bridge-table: writes the page's generated command table to standard output.
#include <cstdio>

#include "bridge_table.h"

int main() {
  const std::string text = velmora::tools::page_command_table_source();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
