// velmora_embed OUT.cpp PAGE_DIR BRIDGE_SCRIPT: writes the embedded-file table of PAGE_DIR.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/gen/embed_gen.h"

int main(int argc, char** argv) {
  using namespace velmora::shell::gen;
  // Wrong usage exits with 2, any read, compress or write failure with 1, and success with 0.
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmora_embed OUT.cpp PAGE_DIR BRIDGE_SCRIPT\n");
    return 2;
  }
  auto files = read_folder(argv[2]);
  if (!files) {
    std::fprintf(stderr, "velmora_embed: %s\n", files.error().c_str());
    return 1;
  }
  std::vector<GeneratedEntry> entries;
  // Entries keep read_folder's sorted order, and the generated table's binary-search lookup
  // depends on that order.
  for (const auto& f : *files) {
    auto e = make_entry(f);
    if (!e) {
      std::fprintf(stderr, "velmora_embed: %s\n", e.error().c_str());
      return 1;
    }
    entries.push_back(std::move(*e));
  }
  std::ifstream bridge_in(argv[3], std::ios::binary);
  std::stringstream bridge;
  bridge << bridge_in.rdbuf();
  if (!bridge_in) {
    std::fprintf(stderr, "velmora_embed: cannot read %s\n", argv[3]);
    return 1;
  }
  // Any previous output is truncated; checking the flush catches write errors before reporting
  // success.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << generate_source(entries, bridge.str());
  if (!out.flush()) {
    std::fprintf(stderr, "velmora_embed: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
