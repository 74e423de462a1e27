// The card text sent to `save_card`, and the check that it reads back under the back end's
// strict reader: every required key present, no null or undefined, every count a u32 integer.
import type {
  BasePrompt,
  CardSettings,
  Character,
  CmConfig,
  CustomUI,
  CustomVariable,
  LtmConfig,
  MemoryLoadConfig,
  MemorySystem,
  OutputFormat,
  OutputModule,
  PlayerCustomField,
  PromptBlock,
  RpCard,
  StmConfig,
  WorldBookEntry,
} from "../records/card";
import { isU32 } from "./numbers";

type Kind = "text" | "bool" | "u32" | { list: Kind } | { record: Schema };
interface Slot {
  kind: Kind;
  optional?: true;
}
type Schema = Readonly<Record<string, Slot>>;

/** A record's schema: one slot per key of the interface, `optional` exactly for its `?` keys. */
type SchemaOf<T> = { [K in keyof T]-?: {} extends Pick<T, K> ? { kind: Kind; optional: true } : { kind: Kind } };

const text = { kind: "text" } as const;
const bool = { kind: "bool" } as const;
const u32 = { kind: "u32" } as const;
const listOf = (kind: Kind): Slot => ({ kind: { list: kind } });
const rec = (schema: Schema): Slot => ({ kind: { record: schema } });
const texts = listOf("text");

const BLOCK: SchemaOf<PromptBlock> = { blockId: text, blockName: text, content: text, order: u32 };
const BASE_PROMPT: SchemaOf<BasePrompt> = { blocks: listOf({ record: BLOCK }) };
const CHARACTER: SchemaOf<Character> = {
  characterId: text,
  name: text,
  personality: text,
  appearance: text,
  initialRelationship: text,
  avatar: text,
  portrait: { kind: "text", optional: true },
  multiAnglePortraits: { kind: { list: "text" }, optional: true },
};
const FIELD: SchemaOf<PlayerCustomField> = { fieldId: text, fieldName: text, fieldType: text, defaultValue: text, required: bool };
const MODULE: SchemaOf<OutputModule> = {
  moduleId: text,
  title: text,
  contentTemplate: text,
  defaultCollapsed: bool,
  maxWords: u32,
  isCustom: bool,
  showInSidebar: { kind: "bool", optional: true },
};
const OUTPUT_FORMAT: SchemaOf<OutputFormat> = { modules: listOf({ record: MODULE }), order: texts };
const STM: SchemaOf<StmConfig> = { maxLength: u32, maxCount: u32, enableAiSummary: bool, aiSummaryPrompt: text };
const LTM: SchemaOf<LtmConfig> = { maxLength: u32, enableAiSummary: bool, aiSummaryPrompt: text };
const CM: SchemaOf<CmConfig> = { enableAiSummary: bool, aiSummaryPrompt: text };
const LOAD: SchemaOf<MemoryLoadConfig> = { stmLoadCount: u32, ltmLoadCount: u32, cmLoadAll: bool };
const MEMORY: SchemaOf<MemorySystem> = {
  enabled: bool,
  stm: rec(STM),
  ltm: rec(LTM),
  cm: rec(CM),
  consolidationCycle: u32,
  loadConfig: rec(LOAD),
};
const ENTRY: SchemaOf<WorldBookEntry> = {
  worldBookId: text,
  enabled: bool,
  keywords: texts,
  triggerAreas: texts,
  mode: text,
  priority: u32,
  regexEnabled: bool,
  regexPattern: text,
  content: text,
};
const CUSTOM_UI: SchemaOf<CustomUI> = { detailedIntroHtml: text, customCss: text, customJs: text };
const SETTINGS: SchemaOf<CardSettings> = { integrityCheck: bool, aiDiagnosis: bool, newGameResetStrategy: text, contextHistoryRounds: u32 };
const VARIABLE: SchemaOf<CustomVariable> = { id: text, name: text, description: text };

const CARD_SCHEMA: SchemaOf<RpCard> = {
  version: text,
  cardId: text,
  cardName: text,
  createdAt: text,
  lastSavedAt: text,
  openingMessage: text,
  basePrompt: rec(BASE_PROMPT),
  characters: listOf({ record: CHARACTER }),
  playerCustomFields: listOf({ record: FIELD }),
  outputFormat: rec(OUTPUT_FORMAT),
  memorySystem: rec(MEMORY),
  worldBooks: listOf({ record: ENTRY }),
  customUi: rec(CUSTOM_UI),
  settings: rec(SETTINGS),
  recentDialogueSummary: texts,
  customVariables: { kind: { list: { record: VARIABLE } }, optional: true },
  coverImage: { kind: "text", optional: true },
};

// What was found, for the log: never a text's content.
function found(v: unknown): string {
  if (v === null) return "null";
  if (typeof v === "number") return `the number ${v}`;
  if (Array.isArray(v)) return "a list";
  return `a value of type ${typeof v}`;
}

function kindProblem(v: unknown, kind: Kind, path: string): string | null {
  if (kind === "text") return typeof v === "string" ? null : `${path} is ${found(v)}, not a text`;
  if (kind === "bool") return typeof v === "boolean" ? null : `${path} is ${found(v)}, not a boolean`;
  if (kind === "u32") return isU32(v) ? null : `${path} is ${found(v)}, not a u32`;
  if ("list" in kind) {
    if (!Array.isArray(v)) return `${path} is ${found(v)}, not a list`;
    for (let i = 0; i < v.length; i++) {
      const p = kindProblem(v[i], kind.list, `${path}[${i}]`);
      if (p) return p;
    }
    return null;
  }
  return recordProblem(v, kind.record, path);
}

function recordProblem(v: unknown, schema: Schema, path: string): string | null {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return `${path || "the card"} is ${found(v)}, not a record`;
  const record = v as Record<string, unknown>;
  for (const [key, slot] of Object.entries(schema)) {
    const at = path ? `${path}.${key}` : key;
    if (!(key in record)) {
      if (slot.optional) continue;
      return `${at} is missing`;
    }
    const p = kindProblem(record[key], slot.kind, at);
    if (p) return p;
  }
  return null;
}

/**
 * The first place where `card` breaks what the back end's reader takes, described by path and
 * type (never by a text's content), or null when the card reads back. Walks the values; copies
 * nothing.
 */
export function cardProblem(card: unknown): string | null {
  return recordProblem(card, CARD_SCHEMA, "");
}

// The JSON text of the card, of its branches and of its lists' elements, kept by identity. The
// editor never changes a branch in place (an edit makes new objects along the path to the
// change), so a text stays true while its object lives, and a save serialises again only what
// was edited: the pictures of untouched characters are not written out anew. Texts are joined
// with `+`, which the engine keeps as a rope of the kept pieces until the whole is read once, on
// sending; `Array.join` would copy the whole card on every save.
const written = new WeakMap<object, string>();

function kept(value: object, write: () => string): string {
  let text = written.get(value);
  if (text === undefined) {
    text = write();
    written.set(value, text);
  }
  return text;
}

function json(value: unknown): string {
  if (typeof value !== "object" || value === null) return JSON.stringify(value);
  if (!Array.isArray(value)) return kept(value, () => JSON.stringify(value));
  return kept(value, () => {
    let text = "[";
    value.forEach((item, i) => (text += (i === 0 ? "" : ",") + json(item)));
    return text + "]";
  });
}

/**
 * The card as `save_card`'s `cardJson`, as `JSON.stringify` writes it, except that a removed
 * cover ("") leaves `coverImage` out. The card must pass `cardProblem` (no undefined anywhere).
 */
export function serializeCard(card: RpCard): string {
  return kept(card, () => {
    let text = "";
    for (const [key, value] of Object.entries(card)) {
      if (value === undefined || (key === "coverImage" && value === "")) continue;
      text += (text === "" ? "{" : ",") + JSON.stringify(key) + ":" + json(value);
    }
    return text === "" ? "{}" : text + "}";
  });
}
