// A data root made by the real set-up in a fresh folder under $TMPDIR (else /tmp), for
// benchmarks. Points XDG_DATA_HOME at it and, when given a clock, installs it before the set-up:
// construct before any command thread runs. The folder is removed when the root is destroyed.
#pragma once

#include <sys/statfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <stdlib.h>

#include "core/logger.h"
#include "core/setup.h"
#include "core/state.h"
#include "core/state_registry.h"
#include "core/time_source.h"

namespace velmora::bench {

struct BenchDataRoot {
  std::filesystem::path home;
  std::string root;  // home + "/Velmora"
  StateRegistry state;
  Logger logger{[](std::string_view) {}};
  std::shared_ptr<DbState> db;

  explicit BenchDataRoot(std::string_view name = "velmora-bench", const TimeSource* clock = nullptr) : clock_(clock) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + std::string(name) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    home = pattern;
    root = pattern + "/Velmora";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (clock_ != nullptr) set_time_source(clock_);
    if (auto done = run_setup(state, logger); !done) {
      std::fprintf(stderr, "set-up failed: %s\n", done.error().cause.c_str());
      std::abort();
    }
    db = state.get<DbState>();
  }
  BenchDataRoot(const BenchDataRoot&) = delete;
  BenchDataRoot& operator=(const BenchDataRoot&) = delete;
  ~BenchDataRoot() {
    if (clock_ != nullptr) set_time_source(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }

 private:
  const TimeSource* clock_;
};

// The file system that holds `path`, by name ("ext4", "tmpfs", …), for the figures' context: on
// tmpfs fsync does nothing.
inline std::string file_system_name(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x794C7630:
      return "overlayfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

}  // namespace velmora::bench
