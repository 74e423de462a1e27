// Set-up: data root and folders, log, database, shared state.
#pragma once

#include <expected>
#include <string>

#include "core/data_root.h"
#include "core/logger.h"
#include "core/state_registry.h"

namespace velmora {

// Why set-up stopped: the failing step's message and the cause's text.
struct SetupStop {
  std::string message;
  std::string cause;
};

// The set-up steps in order: ensure_data_dirs ("初始化应用目录失败"), data_root_dir
// ("获取应用数据目录失败"), logger.init, data_root_dir + "/data.db" ("获取数据库路径失败"),
// init_database ("初始化数据库失败"), then registers DbState and GenerationFlag. Stops at the
// first failing step. Once every step has passed, removes what killed writes left behind
// (remove_write_leftovers), which never stops set-up.
std::expected<void, SetupStop> run_setup(StateRegistry& state, Logger& logger,
                                         const RootLookup& lookup = system_root_lookup());

// run_setup, ending the process with the fatal stop (exit status 101) when it stops. Main thread.
void setup_app(StateRegistry& state, Logger& logger);

}  // namespace velmora
