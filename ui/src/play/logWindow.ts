// Which stored messages the chat log renders: a bounded run of the history around what the reader
// is looking at. The run is remembered by the ids of its ends, so messages a turn adds or removes
// never shift it; a run whose newer end is open follows the newest message.

/** Messages shown at first, and added at one end each time the reader moves past it. */
export const PAGE = 60;
/** The most messages rendered at once: moving on drops those at the far end. */
export const MOST = 3 * PAGE;

interface IdOnly {
  readonly messageId: string;
}

/** The ends of the rendered run: the oldest message's id, and the newest's (null: the newest stored). */
export interface LogWindow {
  readonly first: string | null;
  readonly last: string | null;
}

/** Rendered indices: history[from] to history[to - 1]. */
export interface Span {
  readonly from: number;
  readonly to: number;
}

/** The run that ends at the newest message: where a log opens, and where End and a new turn go. */
export const NEWEST: LogWindow = { first: null, last: null };

const indexOf = (history: readonly IdOnly[], id: string | null) => (id === null ? -1 : history.findIndex((m) => m.messageId === id));

/**
 * The indices `w` stands for. An end no longer stored falls back to the newest message (newer
 * end) or to a page before the newer end (older end); a run longer than MOST, as one that
 * follows the newest grows, keeps its newer part.
 */
export function spanOf(history: readonly IdOnly[], w: LogWindow): Span {
  const lastAt = indexOf(history, w.last);
  const to = lastAt >= 0 ? lastAt + 1 : history.length;
  const firstAt = indexOf(history, w.first);
  const from = firstAt >= 0 && firstAt < to ? firstAt : Math.max(0, to - PAGE);
  return { from: Math.max(from, to - MOST), to };
}

/** The run from history[from] to history[to - 1], its newer end open when that is the newest message. */
export function windowOf(history: readonly IdOnly[], from: number, to: number): LogWindow {
  return { first: history[from]?.messageId ?? null, last: to >= history.length ? null : history[to - 1]!.messageId };
}

/** A page more at the older end, dropping from the newer end what goes past MOST. */
export function older(history: readonly IdOnly[], s: Span): LogWindow {
  const from = Math.max(0, s.from - PAGE);
  return windowOf(history, from, Math.min(s.to, from + MOST));
}

/** A page more at the newer end, dropping from the older end what goes past MOST. */
export function newer(history: readonly IdOnly[], s: Span): LogWindow {
  const to = Math.min(history.length, s.to + PAGE);
  return windowOf(history, Math.max(s.from, to - MOST), to);
}

/** The run that starts at the oldest message: where Home goes. */
export function oldest(history: readonly IdOnly[]): LogWindow {
  return windowOf(history, 0, Math.min(history.length, PAGE));
}
