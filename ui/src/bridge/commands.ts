// The typed contract of the 47 commands: argument types come from the generated table, reply
// types and the commands whose text reply holds JSON are the page's knowledge of each reply.
import type {
  AppPaths,
  Asset,
  AssetWithData,
  BackupInfo,
  CardListItem,
  ChatMessage,
  GlobalSettings,
  MemoryLists,
  RpCard,
  SaveListItem,
  TokenTotals,
} from "../records/records.gen";
import { COMMAND_TABLE } from "./commands.gen";

type Table = typeof COMMAND_TABLE;
export type CommandName = keyof Table;

interface ArgValues {
  text: string;
  textList: readonly string[];
  integer: number;
  boolean: boolean;
}

type TableArgs<C extends CommandName> = {
  [E in Table[C]["args"][number] as E[0]]: ArgValues[E[1]];
};

/** Keys the page sends beyond the table's; the back end ignores them. */
interface ExtraArgs {
  load_game: { cardId: string };
}

export type ArgsOf<C extends CommandName> = TableArgs<C> & (C extends keyof ExtraArgs ? ExtraArgs[C] : unknown);

type TextCommand = { [C in CommandName]: Table[C]["reply"] extends "text" ? C : never }[CommandName];

/**
 * Commands whose reply is a text holding JSON, which the client parses again. Every other text
 * reply (the "json" chat export, the save snapshot and a cached language pack, whose exact bytes
 * the page keeps) reaches the caller unparsed.
 */
const JSON_TEXT_COMMANDS = [
  "create_card",
  "load_card",
  "clone_card",
  "import_card",
  "restore_backup",
  "list_backups",
  "get_chat_history",
  "list_saves",
  "get_memories",
  "get_session_token_usage",
  "upload_asset",
  "get_asset",
  "update_asset_tags",
  "ai_translate",
] as const satisfies readonly TextCommand[];

export const JSON_TEXT_REPLIES: ReadonlySet<CommandName> = new Set(JSON_TEXT_COMMANDS);

/** The decoded reply of each command. */
export interface Replies {
  write_log: null;
  create_card: RpCard;
  load_card: RpCard;
  save_card: string;
  delete_card: null;
  clone_card: RpCard;
  list_cards: CardListItem[];
  import_card: RpCard;
  export_card: string;
  list_backups: BackupInfo[];
  restore_backup: RpCard;
  send_message: string;
  regenerate_last: string;
  stop_generation: null;
  edit_message: null;
  get_chat_history: ChatMessage[];
  export_chat: string;
  new_game: null;
  update_message_generated_images: null;
  get_memories: MemoryLists;
  consolidate_stm: string;
  promote_to_cm: string;
  demote_from_cm: null;
  test_world_book_trigger: boolean;
  save_game: string;
  load_game: string;
  list_saves: SaveListItem[];
  delete_save: null;
  get_session_token_usage: TokenTotals;
  export_token_csv: string;
  diagnose_card: string;
  test_api_connection: string;
  upload_asset: Asset;
  delete_asset: null;
  list_assets: Asset[];
  get_asset: AssetWithData;
  update_asset_tags: Asset;
  get_assets_total_size: number;
  save_player_image: string;
  get_settings: GlobalSettings;
  update_settings: null;
  get_app_paths: AppPaths;
  ai_translate: Record<string, unknown>;
  get_cached_translation: string;
  save_translation_cache: null;
  list_cached_languages: string[];
  delete_language_cache: null;
}

// Compile-time: `Replies` names exactly the table's commands, and each reply type fits its kind.
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
const repliesCoverTheTable: Same<keyof Replies, CommandName> = true;
type KindValue = { text: unknown; list: unknown[]; record: object; number: number; boolean: boolean; null: null };
type Misfit = { [C in CommandName]: Replies[C] extends KindValue[Table[C]["reply"]] ? never : C }[CommandName];
const everyReplyFitsItsKind: Same<Misfit, never> = true;
// A text reply is parsed again exactly when its decoded type is not a text: a command listed in
// JSON_TEXT_COMMANDS whose callers expect the text, or one typed as a value but left unparsed, fails.
type Parsed<C extends TextCommand> = C extends (typeof JSON_TEXT_COMMANDS)[number] ? true : false;
type Misread = { [C in TextCommand]: Same<Parsed<C>, Replies[C] extends string ? false : true> extends true ? never : C }[TextCommand];
const textRepliesParsedByType: Same<Misread, never> = true;
void repliesCoverTheTable;
void everyReplyFitsItsKind;
void textRepliesParsedByType;

export function commandRow(cmd: CommandName): Table[CommandName] {
  return COMMAND_TABLE[cmd];
}
