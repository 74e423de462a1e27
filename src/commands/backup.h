// The backup commands: list_backups and restore_backup. The backups themselves are written by
// save_card (services/card_backups.h).
#pragma once

#include <string>
#include <string_view>

#include "core/reply.h"
#include "core/state.h"

namespace velmora {

class Router;

void register_backup_commands(Router& router);

// A string holding the compact array of the card's backups, newest first.
Outcome list_backups(std::string_view card_id);
// Writes the card read from `backup_path` (any card-shaped file, export files included) as the
// card `card_id`, with a new lastSavedAt; makes no backup and leaves the file in place.
Outcome restore_backup(DbState& db, std::string_view card_id, const std::string& backup_path);

}  // namespace velmora
