// The loaded chat history: what a regeneration is built from, and how a fresh load is laid
// over the one on screen.
import type { ChatMessage } from "../records/records.gen";

export interface RegenerateBasis {
  /** The last player message before the newest reply: the regeneration's input. */
  input: string;
  /** What precedes that message: the history of the request and of the world-book scan. */
  before: ChatMessage[];
  /** The reply that the regeneration replaces. */
  replaced: ChatMessage;
}

/** The basis of a regeneration, or null when there is no reply with a player message before it. */
export function regenerateBasis(history: readonly ChatMessage[]): RegenerateBasis | null {
  let last = history.length - 1;
  while (last >= 0 && history[last]!.role !== "assistant") last--;
  let user = last - 1;
  while (user >= 0 && history[user]!.role !== "user") user--;
  if (last < 0 || user < 0) return null;
  return { input: history[user]!.content, before: history.slice(0, user), replaced: history[last]! };
}

const same = (a: ChatMessage, b: ChatMessage) => a.content === b.content && a.isEdited === b.isEdited && a.role === b.role && a.createdAt === b.createdAt;

/**
 * `fresh`, with every message that is unchanged since `old` replaced by the old object, so
 * that a view keyed by `messageId` and comparing by identity leaves its nodes alone. Returns
 * `old` itself when nothing changed.
 */
export function reconcile(old: readonly ChatMessage[], fresh: readonly ChatMessage[]): readonly ChatMessage[] {
  const byId = new Map(old.map((m) => [m.messageId, m]));
  let changed = old.length !== fresh.length;
  const out = fresh.map((m, i) => {
    const prev = byId.get(m.messageId);
    const keep = prev !== undefined && same(prev, m) ? prev : m;
    if (keep !== old[i]) changed = true;
    return keep;
  });
  return changed ? out : old;
}

/**
 * Where a reload after a turn starts reading: a few messages before the end of what is shown,
 * so that the stored tail overlaps it (a regeneration removes one message there).
 */
const TAIL_OVERLAP = 8;

export function tailOffset(loaded: readonly ChatMessage[]): number {
  return Math.max(0, loaded.length - TAIL_OVERLAP);
}

/**
 * `loaded` with its messages from `offset` on replaced by `tail`, the stored messages from that
 * offset. Messages before the offset never change during a turn; null when the tail does not
 * fit (its first message is not the one shown at the offset), and the whole history must be read.
 */
export function withTail(loaded: readonly ChatMessage[], offset: number, tail: readonly ChatMessage[]): ChatMessage[] | null {
  if (offset > loaded.length) return null;
  if (offset > 0 && tail.length === 0) return null;
  const first = tail[0];
  if (first && offset < loaded.length && loaded[offset]!.messageId !== first.messageId) return null;
  return [...loaded.slice(0, offset), ...tail];
}
