// Generated from the back end's command table and event record by velmora-bridge-table; do not edit.
// After changing either: build/dev/tools/velmora-bridge-table .
// Per command: its arguments in the order the back end takes them, and its reply kind.
export const COMMAND_TABLE = {
  write_log: { args: [["level", "text"], ["message", "text"]], reply: "null" },
  create_card: { args: [["name", "text"]], reply: "text" },
  load_card: { args: [["cardId", "text"]], reply: "text" },
  save_card: { args: [["cardJson", "text"]], reply: "text" },
  delete_card: { args: [["cardId", "text"]], reply: "null" },
  clone_card: { args: [["cardId", "text"]], reply: "text" },
  list_cards: { args: [], reply: "list" },
  import_card: { args: [["filePath", "text"]], reply: "text" },
  export_card: { args: [["cardId", "text"], ["includeHistory", "boolean"]], reply: "text" },
  list_backups: { args: [["cardId", "text"]], reply: "text" },
  restore_backup: { args: [["cardId", "text"], ["backupPath", "text"]], reply: "text" },
  send_message: { args: [["messagesJson", "text"], ["apiKey", "text"], ["apiBaseUrl", "text"], ["modelName", "text"], ["cardId", "text"]], reply: "text" },
  regenerate_last: { args: [["cardId", "text"], ["messagesJson", "text"], ["apiKey", "text"], ["apiBaseUrl", "text"], ["modelName", "text"]], reply: "text" },
  stop_generation: { args: [], reply: "null" },
  edit_message: { args: [["messageId", "text"], ["newContent", "text"]], reply: "null" },
  get_chat_history: { args: [["cardId", "text"], ["limit", "integer"], ["offset", "integer"]], reply: "text" },
  export_chat: { args: [["cardId", "text"], ["format", "text"]], reply: "text" },
  new_game: { args: [["cardId", "text"], ["resetStrategy", "text"]], reply: "null" },
  update_message_generated_images: { args: [["messageId", "text"], ["generatedImagesJson", "text"]], reply: "null" },
  get_memories: { args: [["cardId", "text"]], reply: "text" },
  consolidate_stm: { args: [["cardId", "text"], ["consolidationCycle", "integer"], ["ltmMaxLength", "integer"]], reply: "text" },
  promote_to_cm: { args: [["ltmId", "text"]], reply: "text" },
  demote_from_cm: { args: [["cmId", "text"]], reply: "null" },
  test_world_book_trigger: { args: [["testText", "text"], ["keywordsJson", "text"], ["mode", "text"], ["regexEnabled", "boolean"], ["regexPattern", "text"]], reply: "boolean" },
  save_game: { args: [["cardId", "text"], ["slotName", "text"], ["snapshotJson", "text"]], reply: "text" },
  load_game: { args: [["saveId", "text"]], reply: "text" },
  list_saves: { args: [["cardId", "text"]], reply: "text" },
  delete_save: { args: [["saveId", "text"]], reply: "null" },
  get_session_token_usage: { args: [["cardId", "text"]], reply: "text" },
  export_token_csv: { args: [["cardId", "text"]], reply: "text" },
  diagnose_card: { args: [["messagesJson", "text"]], reply: "text" },
  test_api_connection: { args: [["apiKey", "text"], ["baseUrl", "text"], ["modelName", "text"]], reply: "text" },
  upload_asset: { args: [["cardId", "text"], ["fileData", "text"], ["fileName", "text"], ["mimeType", "text"], ["tags", "textList"]], reply: "text" },
  delete_asset: { args: [["cardId", "text"], ["assetId", "text"]], reply: "null" },
  list_assets: { args: [["cardId", "text"]], reply: "list" },
  get_asset: { args: [["cardId", "text"], ["assetId", "text"]], reply: "text" },
  update_asset_tags: { args: [["cardId", "text"], ["assetId", "text"], ["tags", "textList"]], reply: "text" },
  get_assets_total_size: { args: [["cardId", "text"]], reply: "number" },
  save_player_image: { args: [["cardId", "text"], ["base64Data", "text"], ["filename", "text"]], reply: "text" },
  get_settings: { args: [], reply: "record" },
  update_settings: { args: [["settingsJson", "text"]], reply: "null" },
  get_app_paths: { args: [], reply: "record" },
  ai_translate: { args: [["textsJson", "text"], ["targetLang", "text"]], reply: "text" },
  get_cached_translation: { args: [["lang", "text"]], reply: "text" },
  save_translation_cache: { args: [["lang", "text"], ["translationsJson", "text"]], reply: "null" },
  list_cached_languages: { args: [], reply: "list" },
  delete_language_cache: { args: [["lang", "text"]], reply: "null" },
} as const;

/** The payload of one "chat-stream" event, keys as the back end writes them. */
export type ChatStreamEvent =
  | { type: "delta"; content: string }
  | { type: "done"; full_content: string; input_tokens: number; output_tokens: number }
  | { type: "error"; message: string };
