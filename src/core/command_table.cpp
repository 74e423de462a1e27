/*
 * Defines the fixed table of command rows and the lookups over it. Rows form a constexpr array,
 * and CommandRow::args trims the five argument slots to those in use. find_command indexes rows by
 * name in a map built once on first use, and reply_kind_name gives each reply kind's label.
 */
#include "core/command_table.h"

#include <string>
#include <unordered_map>

namespace velmora {

namespace {

// Short aliases keep each row's state, argument list, run mode and reply kind readable on one or a
// few lines.
constexpr ArgType T = ArgType::kText;
constexpr ArgType L = ArgType::kTextList;
constexpr ArgType I = ArgType::kInteger;
constexpr ArgType B = ArgType::kBoolean;
constexpr Runs kTask = Runs::kTask;
constexpr ReplyKind kText = ReplyKind::kText;
constexpr ReplyKind kNull = ReplyKind::kNull;
// kWindow | kDb | kGen is 1 | 2 | 4, so this is 7: the generation commands take all three kinds of
// state.
constexpr std::uint8_t kWinDbGen = kWindow | kDb | kGen;

// Each row lists its arguments in the order extract_call takes them, and slots left out get an
// empty key, which is how args() finds where the list ends. Only write_log runs at once on the
// calling thread; every other row runs as a task.
constexpr CommandRow kCommands[] = {
    // name, state, arguments, runs, reply
    {"write_log", kNoState, {{{"level", T}, {"message", T}}}, Runs::kAtOnce, kNull},
    // Card library
    {"create_card", kDb, {{{"name", T}}}, kTask, kText},
    {"load_card", kNoState, {{{"cardId", T}}}, kTask, kText},
    {"save_card", kDb, {{{"cardJson", T}}}, kTask, kText},
    {"delete_card", kDb, {{{"cardId", T}}}, kTask, kNull},
    {"clone_card", kDb, {{{"cardId", T}}}, kTask, kText},
    {"list_cards", kDb, {}, kTask, ReplyKind::kList},
    {"import_card", kDb, {{{"filePath", T}}}, kTask, kText},
    {"export_card", kNoState, {{{"cardId", T}, {"includeHistory", B}}}, kTask, kText},
    {"list_backups", kNoState, {{{"cardId", T}}}, kTask, kText},
    {"restore_backup", kDb, {{{"cardId", T}, {"backupPath", T}}}, kTask, kText},
    // Play and generation
    {"send_message",
     kWinDbGen,
     {{{"messagesJson", T}, {"apiKey", T}, {"apiBaseUrl", T}, {"modelName", T}, {"cardId", T}}},
     kTask,
     kText},
    {"regenerate_last",
     kWinDbGen,
     {{{"cardId", T}, {"messagesJson", T}, {"apiKey", T}, {"apiBaseUrl", T}, {"modelName", T}}},
     kTask,
     kText},
    {"stop_generation", kGen, {}, kTask, kNull},
    {"edit_message", kDb, {{{"messageId", T}, {"newContent", T}}}, kTask, kNull},
    {"get_chat_history", kDb, {{{"cardId", T}, {"limit", I}, {"offset", I}}}, kTask, kText},
    {"export_chat", kDb, {{{"cardId", T}, {"format", T}}}, kTask, kText},
    {"new_game", kDb, {{{"cardId", T}, {"resetStrategy", T}}}, kTask, kNull},
    {"update_message_generated_images", kDb, {{{"messageId", T}, {"generatedImagesJson", T}}}, kTask, kNull},
    {"get_memories", kDb, {{{"cardId", T}}}, kTask, kText},
    {"consolidate_stm", kDb, {{{"cardId", T}, {"consolidationCycle", I}, {"ltmMaxLength", I}}}, kTask, kText},
    {"promote_to_cm", kDb, {{{"ltmId", T}}}, kTask, kText},
    {"demote_from_cm", kDb, {{{"cmId", T}}}, kTask, kNull},
    {"test_world_book_trigger",
     kNoState,
     {{{"testText", T}, {"keywordsJson", T}, {"mode", T}, {"regexEnabled", B}, {"regexPattern", T}}},
     kTask,
     ReplyKind::kBoolean},
    {"save_game", kDb, {{{"cardId", T}, {"slotName", T}, {"snapshotJson", T}}}, kTask, kText},
    {"load_game", kDb, {{{"saveId", T}}}, kTask, kText},
    {"list_saves", kDb, {{{"cardId", T}}}, kTask, kText},
    {"delete_save", kDb, {{{"saveId", T}}}, kTask, kNull},
    {"get_session_token_usage", kDb, {{{"cardId", T}}}, kTask, kText},
    {"export_token_csv", kDb, {{{"cardId", T}}}, kTask, kText},
    {"diagnose_card", kDb, {{{"messagesJson", T}}}, kTask, kText},
    {"test_api_connection", kNoState, {{{"apiKey", T}, {"baseUrl", T}, {"modelName", T}}}, kTask, kText},
    // Assets, settings and translations
    {"upload_asset",
     kNoState,
     {{{"cardId", T}, {"fileData", T}, {"fileName", T}, {"mimeType", T}, {"tags", L}}},
     kTask,
     kText},
    {"delete_asset", kNoState, {{{"cardId", T}, {"assetId", T}}}, kTask, kNull},
    {"list_assets", kNoState, {{{"cardId", T}}}, kTask, ReplyKind::kList},
    {"get_asset", kNoState, {{{"cardId", T}, {"assetId", T}}}, kTask, kText},
    {"update_asset_tags", kNoState, {{{"cardId", T}, {"assetId", T}, {"tags", L}}}, kTask, kText},
    {"get_assets_total_size", kNoState, {{{"cardId", T}}}, kTask, ReplyKind::kNumber},
    {"save_player_image", kNoState, {{{"cardId", T}, {"base64Data", T}, {"filename", T}}}, kTask, kText},
    {"get_settings", kDb, {}, kTask, ReplyKind::kRecord},
    {"update_settings", kDb, {{{"settingsJson", T}}}, kTask, kNull},
    {"get_app_paths", kNoState, {}, kTask, ReplyKind::kRecord},
    {"ai_translate", kDb, {{{"textsJson", T}, {"targetLang", T}}}, kTask, kText},
    {"get_cached_translation", kNoState, {{{"lang", T}}}, kTask, kText},
    {"save_translation_cache", kNoState, {{{"lang", T}, {"translationsJson", T}}}, kTask, kNull},
    {"list_cached_languages", kNoState, {}, kTask, ReplyKind::kList},
    {"delete_language_cache", kNoState, {{{"lang", T}}}, kTask, kNull},
};
// Keeps the row count in step with the header's count of 47 rows, so adding or removing a row
// breaks the build until both change.
static_assert(std::size(kCommands) == 47);

}  // namespace

std::span<const ArgSpec> CommandRow::args() const {
  std::size_t n = 0;
  while (n < kMaxArgs && !arg_slots[n].key.empty()) ++n;
  return {arg_slots.data(), n};
}

std::span<const CommandRow> command_table() { return kCommands; }

const CommandRow* find_command(std::string_view name) {
  // A function-local static is initialised once, thread-safely, on the first call; the map is
  // never deleted, so it outlives other statics that might still look commands up.
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string_view, const CommandRow*>();
    // Keys view the row names in the constexpr array, which live for the whole program; on a
    // duplicate name emplace keeps the first row.
    for (const auto& row : kCommands) map->emplace(row.name, &row);
    return map;
  }();
  auto it = index->find(name);
  return it == index->end() ? nullptr : it->second;
}

const char* reply_kind_name(ReplyKind kind) {
  switch (kind) {
    case ReplyKind::kText:
      return "text";
    case ReplyKind::kList:
      return "list";
    case ReplyKind::kRecord:
      return "record";
    case ReplyKind::kNumber:
      return "number";
    case ReplyKind::kBoolean:
      return "boolean";
    case ReplyKind::kNull:
      return "null";
  }
  // Reached only for a value outside the six enumerators, for example one cast from a raw byte.
  return "?";
}

}  // namespace velmora
