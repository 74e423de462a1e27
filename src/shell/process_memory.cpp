/*
 * Finds descendants by walking /proc down from a root. The children files of each process's
 * threads feed a stack, each popped pid's comm name is compared, and the walk goes on below that
 * pid whether or not it matched. resident_bytes reads statm on each call; only the page size is
 * cached.
 */
#include "shell/process_memory.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNameBytes = 15;

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ec;
  // Each thread keeps its own children.
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child = 0; in >> child;) found.push_back(child);
  }
  return found;
}

std::string name_of(pid_t pid) {
  std::ifstream in(fs::path("/proc") / std::to_string(pid) / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

std::vector<pid_t> descendants_named(pid_t root, std::string_view name) {
  const std::string_view wanted = name.substr(0, kNameBytes);
  std::vector<pid_t> found;
  std::vector<pid_t> queue = children_of(root);
  while (!queue.empty()) {
    const pid_t pid = queue.back();
    queue.pop_back();
    // A match is still searched below, so named processes nested under each other are all found.
    if (name_of(pid) == wanted) found.push_back(pid);
    for (pid_t child : children_of(pid)) queue.push_back(child);
  }
  return found;
}

std::optional<std::uint64_t> resident_bytes(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "re");
  if (!file) return std::nullopt;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  // statm counts in pages, and its second field is the resident set: 3000 pages of 4096 bytes give
  // 12288000 bytes.
  if (read != 2) return std::nullopt;
  static const long page = sysconf(_SC_PAGESIZE);
  return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page);
}

}  // namespace velmora::shell
