// The system text of every request (turn, regeneration, opening) and the message list around
// it. The system text is a list of sections so that a prompt preview can show each one; the
// text sent is the sections joined with one empty line between them.
import type { ChatCompletionMessage, RpCard, WorldBookEntry } from "../records/records.gen";
import { answerTo, renderTemplate, type Answers } from "./template";

export interface SystemSection {
  kind: "format" | "rules" | "core" | "block" | "characters" | "player" | "worldBook" | "ltm" | "stm";
  blockId?: string;
  text: string;
}

export interface SystemInput {
  card: RpCard;
  /** The player's answers by `fieldName`. */
  answers: Answers;
  /** Memory contents already selected, each list oldest first. */
  memories: { cm: readonly string[]; ltm: readonly string[]; stm: readonly string[] };
  /** The entries that fired, in prompt order. */
  worldBook: readonly WorldBookEntry[];
}

// Constants of our own, in Chinese whatever the interface language: the model reads them.
const FORMAT_INTRO = "你的回复必须严格按照以下模块结构格式输出：";
const FORMAT_NOTE = "注意：每个模块必须包含开始和结束标记，不得遗漏任何模块。";
const FIXED_RULES = ["【禁止事项】", "- 禁止替主角说话、行动或做出决定。", "- 禁止跳出角色，或提及自己是 AI。", "- 禁止在模块标记之外输出任何内容。"].join(
  "\n",
);
const CHARACTER_HEADING = "【角色信息】";
const OTHER_CHARACTERS_HEADING = "【其他角色】";
const CHARACTER_LABELS = { name: "姓名", personality: "性格", appearance: "外貌", relationship: "与主角的关系" };
const NO_DESCRIPTION = "无描述";
const PLAYER_HEADING = "【主角信息】";
/** The opening input when the card's `openingMessage` is blank. */
export const OPENING_REQUEST = "请根据以上设定开始故事，写出开场。";

/** Characters of a personality shown for a character other than the current one. */
const OTHER_PERSONALITY_CHARS = 50;

export const startMarker = (title: string) => `【${title}开始】`;
export const endMarker = (title: string) => `【${title}结束】`;

const blank = (s: string) => s.trim() === "";

function formatSection({ card, answers }: SystemInput): string {
  const lines = [FORMAT_INTRO, ""];
  const { modules, order } = card.outputFormat;
  for (const id of order) {
    const m = modules.find((x) => x.moduleId === id);
    if (!m) continue;
    const inner = m.contentTemplate === "" ? `${m.title}内容` : renderTemplate(m.contentTemplate, card, answers);
    lines.push(startMarker(m.title), `（${inner}）`, endMarker(m.title), "");
  }
  lines.push(FORMAT_NOTE);
  return lines.join("\n");
}

function charactersSection(card: RpCard): string | null {
  const [first, ...others] = card.characters;
  if (!first) return null;
  const L = CHARACTER_LABELS;
  const lines = [CHARACTER_HEADING, `${L.name}：${first.name}`];
  if (first.personality !== "") lines.push(`${L.personality}：${first.personality}`);
  if (first.appearance !== "") lines.push(`${L.appearance}：${first.appearance}`);
  if (first.initialRelationship !== "") lines.push(`${L.relationship}：${first.initialRelationship}`);
  if (others.length > 0) {
    lines.push("", OTHER_CHARACTERS_HEADING);
    for (const c of others) {
      const brief = Array.from(c.personality).slice(0, OTHER_PERSONALITY_CHARS).join("");
      lines.push(`- ${c.name}：${brief === "" ? NO_DESCRIPTION : brief}`);
    }
  }
  return lines.join("\n");
}

/** One line per distinct field name, in list order, for each answer that is not blank. */
function playerSection({ card, answers }: SystemInput): string | null {
  const seen = new Set<string>();
  const lines: string[] = [];
  for (const f of card.playerCustomFields) {
    if (seen.has(f.fieldName)) continue;
    seen.add(f.fieldName);
    const answer = answerTo(answers, f.fieldName);
    if (!blank(answer)) lines.push(`${f.fieldName}：${answer}`);
  }
  return lines.length === 0 ? null : [PLAYER_HEADING, ...lines].join("\n");
}

const list = (heading: string, items: readonly string[], bullet: string) => (items.length === 0 ? null : [heading, ...items.map((c) => bullet + c)].join("\n"));

/** The sections of the system text, in order; a section with nothing to say is left out. */
export function systemSections(input: SystemInput): SystemSection[] {
  const { card, answers, memories, worldBook } = input;
  const out: SystemSection[] = [];
  const add = (kind: SystemSection["kind"], text: string | null, blockId?: string) => {
    if (text === null) return;
    out.push(blockId === undefined ? { kind, text } : { kind, blockId, text });
  };
  add("format", formatSection(input));
  add("rules", FIXED_RULES);
  add("core", list("【核心记忆】", memories.cm, ""));
  const blocks = card.basePrompt.blocks.map((b, i) => ({ b, i })).sort((x, y) => x.b.order - y.b.order || x.i - y.i);
  for (const { b } of blocks) {
    if (!blank(b.content)) add("block", `【${b.blockName}】\n${renderTemplate(b.content, card, answers)}`, b.blockId);
  }
  add("characters", charactersSection(card));
  add("player", playerSection(input));
  add(
    "worldBook",
    list(
      "【世界书规则】",
      worldBook.map((e) => renderTemplate(e.content, card, answers)),
      "",
    ),
  );
  if (card.memorySystem.enabled) {
    add("ltm", list("【长期记忆】", memories.ltm, "- "));
    add("stm", list("【短期记忆】", memories.stm, "- "));
  }
  return out;
}

export function buildSystemText(input: SystemInput): string {
  return systemSections(input)
    .map((s) => s.text)
    .join("\n\n");
}

/** The last 2 × `rounds` messages, oldest first; 0 rounds send no history. */
export function historyWindow<M>(history: readonly M[], rounds: number): M[] {
  return rounds <= 0 ? [] : history.slice(-2 * rounds);
}

/** The player's first input of a new game. */
export function openingInput(card: RpCard): string {
  const text = card.openingMessage.trim();
  return text === "" ? OPENING_REQUEST : text;
}

/** One request: the system text, the history window with its stored roles, then the input. */
export function buildRequest(system: string, history: readonly { role: string; content: string }[], rounds: number, input: string): ChatCompletionMessage[] {
  return [
    { role: "system", content: system },
    ...historyWindow(history, rounds).map((m) => ({ role: m.role, content: m.content })),
    { role: "user", content: input },
  ];
}
