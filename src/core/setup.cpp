/*
 * Runs start-up in a fixed order: data folders, the logger under the data root, the database in
 * data.db, the shared states, then leftover removal. The first failure stops with a message naming
 * the step and its cause, and setup_app turns that into fatal_stop.
 */
#include "core/setup.h"

#include "core/fatal.h"
#include "core/leftovers.h"
#include "core/state.h"
#include "db/schema.h"
#include "util/fs.h"

namespace velmora {

std::expected<void, SetupStop> run_setup(StateRegistry& state, Logger& logger, const RootLookup& lookup) {
  auto stop = [](const char* message, std::string cause) {
    return std::unexpected(SetupStop{message, std::move(cause)});
  };
  if (auto dirs = ensure_data_dirs(lookup); !dirs) return stop("初始化应用目录失败", std::move(dirs.error()));
  auto root = data_root_dir(lookup);
  if (!root) return stop("获取应用数据目录失败", std::move(root.error()));
  logger.init_logger(*root);
  auto db_root = data_root_dir(lookup);
  if (!db_root) return stop("获取数据库路径失败", std::move(db_root.error()));
  auto conn = db::init_database(util::join_path(*db_root, "data.db"));
  if (!conn) return stop("初始化数据库失败", std::move(conn.error()));
  state.manage(std::make_shared<DbState>(std::move(*conn)));
  state.manage(std::make_shared<GenerationFlag>());
  // Leftovers are removed after the logger is set up, so failed removals reach the log.
  remove_write_leftovers(*db_root, logger);
  return {};
}

void setup_app(StateRegistry& state, Logger& logger) {
  if (auto done = run_setup(state, logger); !done) fatal_stop(done.error().message, done.error().cause);
}

}  // namespace velmora
