// The state of one card in play and the pure transitions between its states. The controller
// (controller.ts) applies them as its effects answer; the view renders the state.
//
// A card's state outlives the view: the running turn, the message box's text and the player's
// answers stay while the page runs. What is loaded for the view (the card, its history and
// memories) is dropped when the view leaves and no turn runs.
import { errorText } from "../errors";
import type { ChatMessage, MemoryLists, RpCard } from "../records/records.gen";
import type { TokenCounts } from "../tokens/stats";
import { reconcile } from "./history";
import type { LiveReply } from "./liveReply";
import type { ResetStrategy } from "./newGame";
import type { ParsedModule } from "./splitter";
import type { Answers } from "./template";

export type TurnKind = "send" | "regenerate" | "opening";

/**
 * assembling: the prompt is put together, nothing is sent; waiting: the command is out and no
 * text has come; streaming: text comes; ending: the command answered and the history is read
 * again.
 */
export type TurnPhase = "assembling" | "waiting" | "streaming" | "ending";

export interface Turn {
  kind: TurnKind;
  phase: TurnPhase;
  /** The player's message shown until the history holds it; null for a regeneration. */
  userText: string | null;
  /** The reply a regeneration replaces, hidden while the new one streams. */
  hides: string | null;
  /** The reply as it streams; its text never passes through the state. */
  live: LiveReply;
  stopAsked: boolean;
  /** The stream's "error" event: the reply fails, and its text goes with it. */
  streamError: string | null;
  /** The "done" event's counts, until the reloaded history holds the reply. */
  done: TokenCounts | null;
}

export interface PendingGame {
  strategy: ResetStrategy;
  /** Where the answers come from: the card's intro page or the player form. */
  via: "intro" | "form";
}

/** A failure to show once. */
export interface ShownError {
  id: number;
  /** What was thrown or rejected, for the log (it names the failed command). */
  failure: unknown;
  /** The failure's text, as the user is shown it. */
  text: string;
}

/** A reply whose connection broke off: what had been shown, kept on screen only (nothing stored). */
export interface BrokenReply {
  modules: readonly ParsedModule[];
}

/** Remarks the view words: consolidation found too few short-term memories to merge. */
export type Notice = "nothingConsolidated";

export interface PlayState {
  cardId: string;
  /** idle: nothing loaded (the view is elsewhere). */
  status: "idle" | "loading" | "ready" | "failed";
  loadError: string | null;
  card: RpCard | null;
  /** The stored history as last read, oldest first. */
  history: readonly ChatMessage[];
  memories: MemoryLists;
  turn: Turn | null;
  pending: PendingGame | null;
  /** The player's answers of the last new game. */
  answers: Answers;
  /** The message box's text. */
  draft: string;
  /** Failures not shown yet, oldest first. */
  errors: readonly ShownError[];
  /** How many failures were ever raised: the next one's id. */
  raised: number;
  /** A passing remark on the last memory action. */
  notice: Notice | null;
  broken: BrokenReply | null;
  /** The last turn ended by the player's stop, until the view has said so. */
  stopped: boolean;
}

export const NO_MEMORIES: MemoryLists = { stm: [], ltm: [], cm: [] };

export function initialState(cardId: string): PlayState {
  return {
    cardId,
    status: "idle",
    loadError: null,
    card: null,
    history: [],
    memories: NO_MEMORIES,
    turn: null,
    pending: null,
    answers: new Map(),
    draft: "",
    errors: [],
    raised: 0,
    notice: null,
    broken: null,
    stopped: false,
  };
}

export const loading = (s: PlayState): PlayState => ({ ...s, status: "loading", loadError: null });

export const loaded = (s: PlayState, card: RpCard, history: readonly ChatMessage[], memories: MemoryLists): PlayState => ({
  ...s,
  status: "ready",
  card,
  history: reconcile(s.history, history),
  memories,
});

export const loadFailed = (s: PlayState, text: string): PlayState => ({ ...s, status: "failed", loadError: text });

/**
 * The view left: what it showed goes, the draft and the answers stay. While the card's work (a
 * turn, a reset) still runs (`working`), what it needs stays too.
 */
export function left(s: PlayState, working: boolean): PlayState {
  const out = { ...s, pending: null, broken: null, notice: null };
  return working ? out : { ...out, status: "idle", loadError: null, card: null, history: [], memories: NO_MEMORIES };
}

export const withError = (s: PlayState, failure: unknown): PlayState => ({
  ...s,
  errors: [...s.errors, { id: s.raised + 1, failure, text: errorText(failure) }],
  raised: s.raised + 1,
});

export const errorShown = (s: PlayState, id: number): PlayState => ({ ...s, errors: s.errors.filter((e) => e.id !== id) });

export const withHistory = (s: PlayState, fresh: readonly ChatMessage[]): PlayState => ({ ...s, history: reconcile(s.history, fresh) });

/** A turn starts: a send takes the message box's text; the kept text of a broken reply goes. */
export const turnStarted = (s: PlayState, turn: Turn): PlayState => ({
  ...s,
  turn,
  draft: turn.kind === "send" ? "" : s.draft,
  broken: null,
  notice: null,
  stopped: false,
});

export const turnChanged = (s: PlayState, change: Partial<Omit<Turn, "live" | "kind">>): PlayState => (s.turn ? { ...s, turn: { ...s.turn, ...change } } : s);

/** How a turn ended. */
export type TurnEnd =
  | { kind: "answered" }
  /** Stopped before anything was sent. */
  | { kind: "dropped" }
  | { kind: "failed"; text: string };

/** The text the message box shows when `input` comes back into it: nothing typed since is lost. */
export function restored(input: string, draft: string): string {
  return draft.trim() === "" ? input : `${input}\n${draft}`;
}

/**
 * The turn is over: it leaves the state together with the history as read again (null: not
 * read), so that the stored reply takes the live one's place in one step. A failed turn shows
 * its error, unless the player stopped it: a stop is no failure, whatever the command answers
 * after it, and the state says the turn stopped; a send that failed or was dropped puts its text
 * back in the message box; a reply whose connection broke off (the command failed after text
 * came, without an "error" event, a stop or "done") stays shown, marked as not stored.
 */
export function turnEnded(s: PlayState, end: TurnEnd, history: readonly ChatMessage[] | null): PlayState {
  const turn = s.turn;
  if (!turn) return s;
  let out: PlayState = { ...s, turn: null, stopped: turn.stopAsked };
  if (history) out = withHistory(out, history);
  if (end.kind === "answered") return out;
  if (turn.kind === "send" && turn.userText !== null) out = { ...out, draft: restored(turn.userText, out.draft) };
  if (end.kind === "dropped" || turn.stopAsked) return out;
  out = withError(out, turn.streamError ?? end.text);
  const brokenOff = turn.streamError === null && !turn.stopAsked && turn.done === null && turn.live.received;
  return brokenOff ? { ...out, broken: { modules: turn.live.shown() } } : out;
}
