// velmora-bridge-table SOURCE_DIR: writes the page's generated files under the source root.
#include <cstdio>
#include <fstream>
#include <string>

#include "bridge_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: velmora-bridge-table SOURCE_DIR\n", stderr);
    return 2;
  }
  for (const velmora::tools::GeneratedFile& file : velmora::tools::page_generated_files()) {
    // Each path is SOURCE_DIR joined to the file's relative path with "/"; its directory must
    // already exist, since ofstream creates none.
    const std::string path = std::string(argv[1]) + "/" + std::string(file.path);
    const std::string text = file.text();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Binary truncation writes the text byte for byte; the first failure exits 1 and leaves files
    // already written in place.
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
      std::fprintf(stderr, "velmora-bridge-table: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
