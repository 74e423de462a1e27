// A data root made by the real set-up in a fresh folder under /tmp, for benchmarks.
// Points XDG_DATA_HOME at it: construct before any command thread runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include <stdlib.h>

#include "core/logger.h"
#include "core/setup.h"
#include "core/state.h"
#include "core/state_registry.h"

namespace velmora::bench {

struct BenchDataRoot {
  std::filesystem::path home;
  StateRegistry state;
  Logger logger{[](std::string_view) {}};
  std::shared_ptr<DbState> db;

  BenchDataRoot() {
    char tmpl[] = "/tmp/velmora-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    home = tmpl;
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (auto done = run_setup(state, logger); !done) {
      std::fprintf(stderr, "set-up failed: %s\n", done.error().cause.c_str());
      std::abort();
    }
    db = state.get<DbState>();
  }
};

}  // namespace velmora::bench
