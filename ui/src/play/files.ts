// Names and contents of what play writes out: the chat export's file name and a save snapshot.
import type { ChatMessage, MemoryLists } from "../records/records.gen";
import type { Answers } from "./template";

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

/** "{cardName}-{yyyyMMdd-HHmmss}.{ext}" in local time, with "/", "\" and ":" made "_". */
export function exportFileName(cardName: string, at: Date, ext: "txt" | "json"): string {
  const stamp = `${at.getFullYear()}${pad(at.getMonth() + 1)}${pad(at.getDate())}-${pad(at.getHours())}${pad(at.getMinutes())}${pad(at.getSeconds())}`;
  return `${cardName}-${stamp}.${ext}`.replace(/[/\\:]/g, "_");
}

/** A save slot's snapshot as stored: `playerData` is the answers as one object, by field name. */
export interface Snapshot {
  version: 1;
  cardId: string;
  cardName: string;
  messages: readonly ChatMessage[];
  memories: MemoryLists;
  playerData: Readonly<Record<string, string>>;
}

export function snapshotJson(s: Omit<Snapshot, "version" | "playerData"> & { answers: Answers }): string {
  // fromEntries defines own keys, so a field named "__proto__" is kept as data.
  const playerData = Object.fromEntries(s.answers);
  const snapshot: Snapshot = { version: 1, cardId: s.cardId, cardName: s.cardName, messages: s.messages, memories: s.memories, playerData };
  return JSON.stringify(snapshot);
}

/** A stored snapshot's messages, or null when the text is not a snapshot this page can show. */
export function snapshotMessages(text: string): ChatMessage[] | null {
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof v !== "object" || v === null) return null;
  const messages = (v as { messages?: unknown }).messages;
  if (!Array.isArray(messages)) return null;
  return messages.every((m) => typeof m === "object" && m !== null && typeof m.content === "string" && typeof m.role === "string")
    ? (messages as ChatMessage[])
    : null;
}
