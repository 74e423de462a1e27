/*
 * Builds the command table. register_commands runs each feature's registration function against
 * one Router, and passes the shared Logger only to the three features that log: write_log, assets
 * and card transfer. program_router builds that table once for the whole program.
 */
#include "commands/commands.h"

#include "commands/app_paths.h"
#include "commands/assets.h"
#include "commands/backup.h"
#include "commands/card.h"
#include "commands/card_transfer.h"
#include "commands/chat.h"
#include "commands/chat_history.h"
#include "commands/connection_test.h"
#include "commands/diagnosis.h"
#include "commands/i18n.h"
#include "commands/log.h"
#include "commands/memory.h"
#include "commands/new_game.h"
#include "commands/save.h"
#include "commands/settings.h"
#include "commands/token.h"
#include "commands/world_book.h"
#include "core/logger.h"
#include "core/router.h"

namespace velmora {

// An explicit list, not self-registration: the linker drops unreferenced objects of a static
// library, and a command would silently stay "not found". One line per feature.
void register_commands(Router& router, Logger& logger) {
  // write_log's handler keeps a reference to logger, so the logger passed in must outlive the
  // router.
  register_log_commands(router, logger);
  register_settings_commands(router);
  register_app_paths_commands(router);
  register_card_commands(router);
  register_backup_commands(router);
  register_i18n_commands(router);
  register_save_commands(router);
  register_memory_commands(router);
  register_token_commands(router);
  register_world_book_commands(router);
  register_diagnosis_commands(router);
  register_connection_test_commands(router);
  register_chat_commands(router);
  register_chat_history_commands(router);
  register_new_game_commands(router);
  register_asset_commands(router, logger);
  register_card_transfer_commands(router, logger);
}

const Router& program_router() {
  // A function-local static is initialised once, even when several threads call at the same time.
  // The Router is allocated with new and never deleted, so no destructor runs at exit while a
  // detached task may still use it.
  static const Router* router = [] {
    auto* r = new Router();
    register_commands(*r, global_logger());
    return r;
  }();
  return *router;
}

}  // namespace velmora
