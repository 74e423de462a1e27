/*
 * Scans /proc for processes named WebKitWebProces, the kernel's 15-character cut of the name, and
 * keeps those whose chain of parents reaches this process.
 */
#include "web_processes.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "harness.h"

namespace velmora::e2e {

std::vector<pid_t> web_processes() {
  namespace fs = std::filesystem;
  std::map<pid_t, pid_t> parent_of;
  std::map<pid_t, std::string> name_of;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = file_text(e.path() / "stat");
    // The name sits in parentheses and may itself hold ')', so the last ')' ends it; the state
    // letter and parent id follow it.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    parent_of[std::stoi(pid)] = ppid;
    name_of[std::stoi(pid)] = stat.substr(open + 1, close - open - 1);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, name] : name_of) {
    if (name != "WebKitWebProces") continue;
    // Walks up the parents until pid 1 or a process the scan did not record, stopping at the first
    // parent that is this process.
    for (pid_t p = pid; p > 1 && parent_of.contains(p); p = parent_of[p])
      if (parent_of[p] == getpid()) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

}  // namespace velmora::e2e
