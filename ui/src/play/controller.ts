// One card in play: loading, turns (send, regenerate, opening), stop, edit, export, new game,
// memories and save slots. It applies the transitions of state.ts as its effects answer; the
// view renders its state, shows its errors and calls its methods. It opens no dialog.
//
// A controller belongs to its card for the page's life (controllers.ts), not to one showing of
// the view: a turn goes on while the view is elsewhere, and shows again when it comes back.
//
// Cancellation: what the view asked for is dropped when the view leaves (the view's signal);
// a turn's prompt is dropped when a stop comes before anything was sent (the work's signal). A
// command already sent runs to its end: the back end answers every call once.
import type { ChatStreamEvent } from "../bridge/commands.gen";
import { errorText } from "../errors";
import type { ChatCompletionMessage, ChatMessage, SaveListItem } from "../records/records.gen";
import { assembleRequest } from "./assemble";
import { abortable, type PlayEffects } from "./effects";
import { exportFileName, snapshotJson } from "./files";
import { regenerateBasis, tailOffset, withTail } from "./history";
import { LiveReply } from "./liveReply";
import { consolidationArgs } from "./memories";
import { chooseModel } from "./model";
import { answersFromPlayerData, startGameData, startKind, type ResetStrategy } from "./newGame";
import { openingInput } from "./prompt";
import {
  errorShown,
  initialState,
  left,
  loaded,
  loadFailed,
  loading,
  turnChanged,
  turnEnded,
  turnStarted,
  withError,
  withHistory,
  type PlayState,
  type Turn,
  type TurnEnd,
  type TurnKind,
} from "./state";
import type { Answers } from "./template";
import { regexJobs } from "./worldBook";
import type { RegexRun } from "../workers/regexTester";
import { REGEX_BUDGET_MS } from "../workers/regexTester";
import { Store } from "../stores/store";

// User Timing of the last turn, for the page benchmark; only the last of each is kept.
/** The prompt assembly; its detail is the message list. */
export const ASSEMBLY_MEASURE = "velmora:prompt-assembly";
/** The moment the turn's command answered, before the history is read again. */
export const REPLIED_MARK = "velmora:turn-replied";

function markAssembly(start: number, messages: readonly ChatCompletionMessage[]): void {
  performance.clearMeasures(ASSEMBLY_MEASURE);
  performance.measure(ASSEMBLY_MEASURE, { start, end: performance.now(), detail: messages });
}

function markReplied(): void {
  performance.clearMarks(REPLIED_MARK);
  performance.mark(REPLIED_MARK);
}

/** How often a stop that must end a turn (before its card goes) is asked for again. */
const STOP_AGAIN_MS = 500;

/**
 * The page's one piece of work that streams or resets (stream events carry no turn id, so one
 * runs at a time in the whole page): the card it belongs to, or null.
 */
export const pageWork = new Store<string | null>(null);

interface Work {
  abort: AbortController;
  done: Promise<void>;
}

export class PlayController {
  readonly state: Store<PlayState>;
  /** This card's running work (a turn, or a new game's reset and opening). */
  #work: Work | null = null;
  /** Set while the view shows this card; aborted when it leaves. */
  #view: AbortController | null = null;
  #warnedPatterns = false;

  constructor(
    readonly cardId: string,
    private readonly fx: PlayEffects,
  ) {
    this.state = new Store(initialState(cardId));
  }

  #apply(change: (s: PlayState) => PlayState): void {
    this.state.set(change(this.state.get()));
  }

  #fail(failure: unknown): void {
    this.#apply((s) => withError(s, failure));
  }

  // The view ----------------------------------------------------------------------------------

  /** The view shows the card: load it, unless a turn runs (its state is on screen as it stands). */
  attach(): void {
    this.#view?.abort();
    this.#view = new AbortController();
    if (!this.#work) void this.#load(this.#view.signal);
  }

  /** The view left: its requests are dropped, and what it loaded unless the card's work still runs. */
  detach(): void {
    this.#view?.abort();
    this.#view = null;
    this.#apply((s) => left(s, this.#work !== null));
  }

  async #load(signal: AbortSignal): Promise<void> {
    this.#apply(loading);
    try {
      const [card, history, memories] = await abortable(
        Promise.all([
          this.fx.call("load_card", { cardId: this.cardId }),
          this.fx.call("get_chat_history", { cardId: this.cardId, limit: -1, offset: 0 }),
          this.fx.call("get_memories", { cardId: this.cardId }),
        ]),
        signal,
      );
      this.#apply((s) => loaded(s, card, history, memories));
      if (regexJobs(card.worldBooks).length > 0) this.fx.patterns.warm();
    } catch (e) {
      if (!signal.aborted) this.#apply((s) => loadFailed(s, errorText(e)));
    }
  }

  errorShown(id: number): void {
    this.#apply((s) => errorShown(s, id));
  }

  /** The view has said that the last turn stopped. */
  stopShown(): void {
    this.#apply((s) => (s.stopped ? { ...s, stopped: false } : s));
  }

  setDraft(text: string): void {
    this.#apply((s) => (s.draft === text ? s : { ...s, draft: text }));
  }

  /** Whether a turn or a reset may start now. */
  canStart(): boolean {
    return this.state.get().status === "ready" && pageWork.get() === null && chooseModel(this.fx.settings()) !== null;
  }

  // Turns -------------------------------------------------------------------------------------

  /**
   * Runs `work` as the page's one piece of work; does nothing while another runs. When it ends
   * with the view elsewhere, what it kept loaded goes.
   */
  #exclusive(work: (signal: AbortSignal) => Promise<void>): Promise<void> {
    if (!this.canStart()) return Promise.resolve();
    const abort = new AbortController();
    pageWork.set(this.cardId);
    const done = work(abort.signal)
      .catch((e: unknown) => this.#fail(e))
      .finally(() => {
        this.#work = null;
        pageWork.set(null);
        if (!this.#view) this.#apply((s) => left(s, false));
      });
    this.#work = { abort, done };
    return done;
  }

  send(text: string): Promise<void> {
    return this.#exclusive((signal) => this.#turn("send", text, this.state.get().history, null, signal));
  }

  regenerate(): Promise<void> {
    return this.#exclusive(async (signal) => {
      const basis = regenerateBasis(this.state.get().history);
      if (basis) await this.#turn("regenerate", basis.input, basis.before, basis.replaced.messageId, signal);
    });
  }

  /**
   * Asks the running reply to stop; the turn still ends at the command's answer. Before anything
   * was sent the turn is dropped instead.
   */
  stop(): void {
    const turn = this.state.get().turn;
    if (!turn || !this.#work) return;
    if (!turn.stopAsked) this.#apply((s) => turnChanged(s, { stopAsked: true }));
    if (turn.phase === "assembling") this.#work.abort.abort();
    else void this.#sendStop();
  }

  /**
   * Stops this card's running work and resolves when it has ended (at once when none runs): a
   * turn is stopped and its reply stored, a new game does not open. The stop is asked for again
   * until the turn ends, since a stream that starts clears a stop that came before it.
   */
  async stopAndWait(): Promise<void> {
    const work = this.#work;
    if (!work) return;
    work.abort.abort();
    const over = new AbortController();
    void work.done.then(() => over.abort());
    while (!over.signal.aborted) {
      this.stop();
      await this.fx.wait(STOP_AGAIN_MS, over.signal).catch(() => undefined);
    }
  }

  #sendStop(): Promise<unknown> {
    return this.fx.call("stop_generation", {}).catch((e: unknown) => this.#fail(e));
  }

  #onStream(live: LiveReply): (e: ChatStreamEvent) => void {
    return (e) => {
      const turn = this.state.get().turn;
      if (!turn || turn.live !== live) return;
      switch (e.type) {
        case "delta":
          live.push(e.content);
          if (turn.phase !== "streaming") {
            this.#apply((s) => turnChanged(s, { phase: "streaming" }));
            // The stream cleared the stop flag when it started: a stop asked for before goes again.
            if (turn.stopAsked) void this.#sendStop();
          }
          break;
        case "done":
          this.#apply((s) => turnChanged(s, { done: { inputTokens: e.input_tokens, outputTokens: e.output_tokens } }));
          break;
        case "error":
          this.#apply((s) => turnChanged(s, { streamError: e.message }));
          break;
      }
    };
  }

  async #turn(kind: TurnKind, input: string, before: readonly ChatMessage[], hides: string | null, signal: AbortSignal): Promise<void> {
    const { card, answers, memories } = this.state.get();
    const model = chooseModel(this.fx.settings());
    if (!card || !model) return;
    const started = performance.now();
    // The world-book patterns go to their worker before the view is drawn again.
    const assembling = assembleRequest({ card, history: before, input, answers, memories }, this.fx.patterns);
    const live = new LiveReply(card.outputFormat.modules, this.fx.frame);
    const turn: Turn = {
      kind,
      phase: "assembling",
      userText: kind === "regenerate" ? null : input,
      hides,
      live,
      stopAsked: false,
      streamError: null,
      done: null,
    };
    this.#apply((s) => turnStarted(s, turn));
    const off = this.fx.onChatStream(this.#onStream(live));
    let end: TurnEnd = { kind: "answered" };
    try {
      const { messages, regex } = await abortable(assembling, signal);
      markAssembly(started, messages);
      this.#warnPatterns(regex);
      this.#apply((s) => turnChanged(s, { phase: "waiting" }));
      const args = {
        messagesJson: JSON.stringify(messages),
        apiKey: model.apiKey,
        apiBaseUrl: model.apiBaseUrl,
        modelName: model.modelName,
        cardId: card.cardId,
      };
      await (kind === "regenerate" ? this.fx.call("regenerate_last", args) : this.fx.call("send_message", args));
    } catch (e) {
      end = this.state.get().turn?.phase === "assembling" && signal.aborted ? { kind: "dropped" } : { kind: "failed", text: errorText(e) };
    } finally {
      off();
      live.close();
      markReplied();
    }
    this.#apply((s) => turnChanged(s, { phase: "ending" }));
    // Failed or not, the stored history decides what shows: a failed regeneration's old reply
    // comes back, a failed turn's player message goes.
    const history = end.kind === "dropped" ? null : await this.#readHistory(true);
    this.#apply((s) => turnEnded(s, end, history));
  }

  #warnPatterns(run: RegexRun | null): void {
    if (!run || (run.overBudget.length === 0 && run.failure === null) || this.#warnedPatterns) return;
    this.#warnedPatterns = true;
    const books = this.state.get().card?.worldBooks ?? [];
    const ids = run.overBudget.map((i) => books[i]?.worldBookId ?? String(i));
    this.fx.warn(
      run.failure !== null
        ? `world book of card ${this.cardId}: the pattern worker failed (${run.failure}); regex entries did not fire`
        : `world book of card ${this.cardId}: entries ${ids.join(", ")} ran past ${REGEX_BUDGET_MS} ms and did not fire`,
    );
  }

  /**
   * The stored history, read again while the view shows the card (else null). After a turn
   * only the tail is read (from a few messages before the end); a tail that does not fit, and
   * every other change, reads the whole history. A failure is shown and gives null.
   */
  async #readHistory(tailOnly = false): Promise<readonly ChatMessage[] | null> {
    const signal = this.#view?.signal;
    if (!signal) return null;
    const cardId = this.cardId;
    try {
      let fresh: readonly ChatMessage[] | null = null;
      if (tailOnly) {
        const shown = this.state.get().history;
        const offset = tailOffset(shown);
        fresh = withTail(shown, offset, await abortable(this.fx.call("get_chat_history", { cardId, limit: -1, offset }), signal));
      }
      return fresh ?? (await abortable(this.fx.call("get_chat_history", { cardId, limit: -1, offset: 0 }), signal));
    } catch (e) {
      if (!signal.aborted) this.#fail(e);
      return null;
    }
  }

  async #reloadHistory(): Promise<void> {
    const history = await this.#readHistory();
    if (history) this.#apply((s) => withHistory(s, history));
  }

  /** Reads the memories again; dropped when `signal` (by default the view's) aborts first. */
  async #reloadMemories(signal = this.#view?.signal): Promise<void> {
    if (!signal) return;
    try {
      const memories = await abortable(this.fx.call("get_memories", { cardId: this.cardId }), signal);
      this.#apply((s) => ({ ...s, memories }));
    } catch (e) {
      if (!signal.aborted) this.#fail(e);
    }
  }

  // New game ----------------------------------------------------------------------------------

  /** The player picked a strategy: ask for the answers first, or reset and open at once. */
  newGame(strategy: ResetStrategy): Promise<void> {
    const card = this.state.get().card;
    if (!card || !this.canStart()) return Promise.resolve();
    const via = startKind(card);
    if (via === "none") return this.#exclusive((signal) => this.#resetAndOpen(strategy, new Map(), signal));
    this.#apply((s) => ({ ...s, pending: { strategy, via }, notice: null }));
    return Promise.resolve();
  }

  cancelPending(): void {
    this.#apply((s) => ({ ...s, pending: null }));
  }

  /** The pending game starts with these answers. */
  startPending(answers: Answers): Promise<void> {
    const pending = this.state.get().pending;
    if (!pending) return Promise.resolve();
    this.#apply((s) => ({ ...s, pending: null }));
    return this.#exclusive((signal) => this.#resetAndOpen(pending.strategy, answers, signal));
  }

  /** A message from the intro page's frame (the frame has checked its sender); true when it started the game. */
  introMessage(data: unknown): boolean {
    const { pending, card } = this.state.get();
    const playerData = startGameData(data, pending?.via === "intro");
    if (!playerData || !card) return false;
    void this.startPending(answersFromPlayerData(card, playerData));
    return true;
  }

  async #resetAndOpen(strategy: ResetStrategy, answers: Answers, signal: AbortSignal): Promise<void> {
    try {
      await this.fx.call("new_game", { cardId: this.cardId, resetStrategy: strategy });
    } catch (e) {
      this.#fail(e);
      return;
    }
    this.#apply((s) => ({ ...s, answers, history: [] }));
    // The opening's prompt carries the memories the reset kept, whether the view shows or not.
    await this.#reloadMemories(signal);
    const card = this.state.get().card;
    if (!card || signal.aborted) return;
    await this.#turn("opening", openingInput(card), [], null, signal);
  }

  // History -----------------------------------------------------------------------------------

  /** Stores a message's new text; resolves false (the failure shown) when it was refused. */
  async edit(messageId: string, newContent: string): Promise<boolean> {
    try {
      await this.fx.call("edit_message", { messageId, newContent });
    } catch (e) {
      this.#fail(e);
      return false;
    }
    await this.#reloadHistory();
    return true;
  }

  /** Resolves with the path the export was saved under; null when it failed (the failure shown). */
  async exportChat(format: "txt" | "json"): Promise<string | null> {
    const card = this.state.get().card;
    if (!card) return null;
    try {
      const text = await this.fx.call("export_chat", { cardId: this.cardId, format });
      const type = format === "json" ? "application/json;charset=utf-8" : "text/plain;charset=utf-8";
      return await this.fx.download(exportFileName(card.cardName, new Date(), format), text, type);
    } catch (e) {
      this.#fail(e);
      return null;
    }
  }

  // Memories ----------------------------------------------------------------------------------

  async #memoryChange(work: () => Promise<unknown>): Promise<void> {
    this.#apply((s) => ({ ...s, notice: null }));
    try {
      await work();
    } catch (e) {
      this.#fail(e);
    }
    await this.#reloadMemories();
  }

  consolidate(): Promise<void> {
    const card = this.state.get().card;
    if (!card) return Promise.resolve();
    return this.#memoryChange(async () => {
      const id = await this.fx.call("consolidate_stm", consolidationArgs(card, this.fx.settings()));
      if (id === "") this.#apply((s) => ({ ...s, notice: "nothingConsolidated" }));
    });
  }

  promote(ltmId: string): Promise<void> {
    return this.#memoryChange(() => this.fx.call("promote_to_cm", { ltmId }));
  }

  demote(cmId: string): Promise<void> {
    return this.#memoryChange(() => this.fx.call("demote_from_cm", { cmId }));
  }

  // Save slots (read-only once stored: no command puts messages or memories back) --------------

  listSaves(): Promise<SaveListItem[]> {
    return this.fx.call("list_saves", { cardId: this.cardId });
  }

  saveGame(slotName: string): Promise<string> {
    const { card, history, memories, answers } = this.state.get();
    if (!card) return Promise.reject(new Error("no card is loaded"));
    const snapshot = snapshotJson({ cardId: card.cardId, cardName: card.cardName, messages: history, memories, answers });
    return this.fx.call("save_game", { cardId: this.cardId, slotName, snapshotJson: snapshot });
  }

  loadSave(saveId: string): Promise<string> {
    return this.fx.call("load_game", { saveId, cardId: this.cardId });
  }

  deleteSave(saveId: string): Promise<null> {
    return this.fx.call("delete_save", { saveId });
  }
}
