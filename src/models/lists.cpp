/*
 * Compact writers for the list and total replies; each hands its record or vector to json::write,
 * which lays out the keys from the tables declared in the header.
 */
#include "models/lists.h"

namespace velmora {

std::string card_list_items_to_json(const std::vector<CardListItem>& cards) { return json::write(cards); }
std::string backup_infos_to_json(const std::vector<BackupInfo>& backups) { return json::write(backups); }
std::string save_list_items_to_json(const std::vector<SaveListItem>& saves) { return json::write(saves); }
std::string token_totals_to_json(const TokenTotals& totals) { return json::write(totals); }
std::string memory_lists_to_json(const MemoryLists& memories) { return json::write(memories); }

}  // namespace velmora
