// One open card in play: loading, turns (send, regenerate, opening), stop, edit, export, new
// game, memories and save slots. Components render its state and call its methods.
//
// One turn at a time, in the whole page: stream events carry no turn id, so while a turn (or a
// new game's reset) runs, nothing else may start one. A turn ends at the command's reply or
// rejection, after which the history is loaded again; the events all arrive before that.
import { invoke } from "../../bridge/client";
import { onChatStream } from "../../bridge/events";
import { errorText } from "../../bridge/primitive";
import { errorDialog } from "../../components/dialogs";
import { downloadText } from "../../download";
import { t } from "../../i18n";
import { logWarn } from "../../log";
import { exportFileName, snapshotJson } from "../../play/files";
import { reconcile, regenerateBasis, tailOffset, withTail } from "../../play/history";
import { consolidationArgs } from "../../play/memories";
import { chooseModel } from "../../play/model";
import { answersFromPlayerData, startGameData, startKind, type ResetStrategy } from "../../play/newGame";
import { openingInput } from "../../play/prompt";
import type { Answers } from "../../play/template";
import { regexJobs } from "../../play/worldBook";
import type { RpCard } from "../../records/card";
import type { ChatCompletionMessage, ChatMessage, MemoryLists, SaveListItem } from "../../records/chat";
import { play, playerAnswers, updatePlay } from "../../stores/play";
import { settings } from "../../stores/settings";
import { Store } from "../../stores/store";
import { RegexTester, REGEX_BUDGET_MS, type RegexRun } from "../../workers/regexTester";
import { assembleRequest } from "./assemble";
import { LiveReply } from "./liveReply";

export type TurnKind = "send" | "regenerate" | "opening";

export interface TurnView {
  kind: TurnKind;
  /** The player's message shown until the history holds it; null for a regeneration. */
  userText: string | null;
  /** The reply a regeneration replaces, hidden while the new one streams. */
  hides: string | null;
  live: LiveReply;
}

export interface PendingGame {
  strategy: ResetStrategy;
  /** Where the answers come from: the card's intro page or the player form. */
  via: "intro" | "form";
}

export interface SessionState {
  status: "loading" | "ready" | "failed";
  error: string | null;
  card: RpCard | null;
  memories: MemoryLists;
  turn: TurnView | null;
  pending: PendingGame | null;
  /** A passing remark on the last action, shown until the next. */
  notice: string | null;
}

const NO_MEMORIES: MemoryLists = { stm: [], ltm: [], cm: [] };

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

/** Cards whose runaway world-book pattern was logged in this page's life. */
const warnedCards = new Set<string>();

export class PlaySession {
  readonly state = new Store<SessionState>({
    status: "loading",
    error: null,
    card: null,
    memories: NO_MEMORIES,
    turn: null,
    pending: null,
    notice: null,
  });
  /** The composer's text when the session puts one back (a failed turn). */
  readonly draft = new Store<{ text: string } | null>(null);
  #disposed = false;
  /**
   * The stop of the running turn. The stream clears the stop flag when it starts, so a stop
   * asked for before its first delta may be lost: it is sent again when that delta arrives.
   */
  #stopAsked = false;
  #streaming = false;

  constructor(
    readonly cardId: string,
    private readonly tester: RegexTester = new RegexTester(),
  ) {}

  #patch(change: Partial<SessionState>): void {
    if (!this.#disposed) this.state.set({ ...this.state.get(), ...change });
  }

  get card(): RpCard | null {
    return this.state.get().card;
  }

  async load(): Promise<void> {
    updatePlay({ cardId: this.cardId, history: [] });
    try {
      const [card, history, memories] = await Promise.all([
        invoke("load_card", { cardId: this.cardId }),
        invoke("get_chat_history", { cardId: this.cardId, limit: -1, offset: 0 }),
        invoke("get_memories", { cardId: this.cardId }),
      ]);
      if (this.#disposed) return;
      updatePlay({ history });
      this.#patch({ status: "ready", card, memories });
      if (regexJobs(card.worldBooks).length > 0) this.tester.warm();
    } catch (e) {
      this.#patch({ status: "failed", error: errorText(e) });
    }
  }

  dispose(): void {
    this.#disposed = true;
    this.tester.dispose();
    if (play.get().cardId === this.cardId) updatePlay({ cardId: null, history: [] });
  }

  answers(): Answers {
    return playerAnswers.get(this.cardId) ?? {};
  }

  /** Whether a turn or a reset may start now. */
  canStart(): boolean {
    return this.state.get().status === "ready" && !play.get().turn.active && chooseModel(settings.get()) !== null;
  }

  /** Runs `work` as the page's one running turn; does nothing while another runs. */
  async #exclusive(work: () => Promise<void>): Promise<void> {
    if (!this.canStart()) return;
    updatePlay({ turn: { active: true, done: null } });
    try {
      await work();
    } finally {
      updatePlay({ turn: { active: false, done: play.get().turn.done } });
    }
  }

  send(text: string): Promise<void> {
    return this.#exclusive(() => this.#turn("send", text, play.get().history, null));
  }

  regenerate(): Promise<void> {
    return this.#exclusive(async () => {
      const basis = regenerateBasis(play.get().history);
      if (basis) await this.#turn("regenerate", basis.input, basis.before, basis.replaced.messageId);
    });
  }

  /** Asks the running reply to stop; the turn still ends at the command's reply. */
  async stop(): Promise<void> {
    const turn = this.state.get().turn;
    if (!turn) return;
    this.#stopAsked = true;
    await this.#sendStop();
  }

  #sendStop(): Promise<unknown> {
    return invoke("stop_generation").catch((e) => errorDialog(errorText(e)));
  }

  #delta(): void {
    if (this.#streaming) return;
    this.#streaming = true;
    if (this.#stopAsked) void this.#sendStop();
  }

  async #turn(kind: TurnKind, input: string, before: readonly ChatMessage[], hides: string | null): Promise<void> {
    const card = this.card!;
    const model = chooseModel(settings.get())!;
    // The world-book patterns go to their worker before the view is drawn again.
    const started = performance.now();
    const assembling = assembleRequest({ card, history: before, input, answers: this.answers(), memories: this.state.get().memories }, this.tester);
    const live = new LiveReply(card.outputFormat.modules);
    this.#patch({ turn: { kind, userText: kind === "regenerate" ? null : input, hides, live }, notice: null });
    this.#stopAsked = this.#streaming = false;
    const off = onChatStream((e) => {
      if (e.type === "delta") {
        this.#delta();
        live.push(e.content);
      }
      else if (e.type === "done") updatePlay({ turn: { active: true, done: { inputTokens: e.input_tokens, outputTokens: e.output_tokens } } });
    });
    let failure: string | null = null;
    try {
      const { messages, regex } = await assembling;
      markAssembly(started, messages);
      this.#warn(regex);
      const args = {
        messagesJson: JSON.stringify(messages),
        apiKey: model.apiKey,
        apiBaseUrl: model.apiBaseUrl,
        modelName: model.modelName,
        cardId: card.cardId,
      };
      await (kind === "regenerate" ? invoke("regenerate_last", args) : invoke("send_message", args));
    } catch (e) {
      failure = errorText(e);
    } finally {
      off();
      live.close();
      markReplied();
    }
    // Failed or not, the stored history decides what shows: a failed regeneration's old reply
    // comes back, a failed turn's player message goes.
    await this.#reloadHistory(true, () => this.#patch({ turn: null }));
    if (failure !== null) {
      if (kind === "send" && !this.#disposed) this.draft.set({ text: input });
      void errorDialog(failure);
    }
  }

  #warn(run: RegexRun | null): void {
    if (!run || (run.overBudget.length === 0 && run.failure === null) || warnedCards.has(this.cardId)) return;
    warnedCards.add(this.cardId);
    const ids = run.overBudget.map((i) => this.card!.worldBooks[i]?.worldBookId ?? String(i));
    logWarn(
      run.failure !== null
        ? `world book of card ${this.cardId}: the pattern worker failed (${run.failure}); regex entries did not fire`
        : `world book of card ${this.cardId}: entries ${ids.join(", ")} ran past ${REGEX_BUDGET_MS} ms and did not fire`,
    );
  }

  /**
   * Reads the stored history again and lays it over the shown one by messageId. After a turn
   * only the tail is read (from a few messages before the end); a tail that does not fit, and
   * every other change, reads the whole history.
   */
  async #reloadHistory(tailOnly = false, andThen?: () => void): Promise<void> {
    const cardId = this.cardId;
    try {
      const loaded = play.get().history;
      let fresh: readonly ChatMessage[] | null = null;
      if (tailOnly) {
        const offset = tailOffset(loaded);
        fresh = withTail(loaded, offset, await invoke("get_chat_history", { cardId, limit: -1, offset }));
      }
      fresh ??= await invoke("get_chat_history", { cardId, limit: -1, offset: 0 });
      if (!this.#disposed) updatePlay({ history: reconcile(play.get().history, fresh) });
    } catch (e) {
      if (!this.#disposed) void errorDialog(errorText(e));
    } finally {
      // In the same task as the history, so that both show in one render.
      andThen?.();
    }
  }

  async #reloadMemories(): Promise<void> {
    try {
      this.#patch({ memories: await invoke("get_memories", { cardId: this.cardId }) });
    } catch (e) {
      if (!this.#disposed) void errorDialog(errorText(e));
    }
  }

  // New game ----------------------------------------------------------------------------------

  /** The player picked a strategy: ask for the answers first, or reset and open at once. */
  newGame(strategy: ResetStrategy): Promise<void> {
    const card = this.card;
    if (!card || !this.canStart()) return Promise.resolve();
    const via = startKind(card);
    if (via === "none") return this.#exclusive(() => this.#resetAndOpen(strategy, {}));
    this.#patch({ pending: { strategy, via }, notice: null });
    return Promise.resolve();
  }

  cancelPending(): void {
    this.#patch({ pending: null });
  }

  /** The pending game starts with these answers. */
  startPending(answers: Answers): Promise<void> {
    const pending = this.state.get().pending;
    if (!pending) return Promise.resolve();
    this.#patch({ pending: null });
    return this.#exclusive(() => this.#resetAndOpen(pending.strategy, answers));
  }

  /** A message from the intro page's frame (the frame has checked its sender). */
  introMessage(data: unknown): void {
    const pending = this.state.get().pending;
    const playerData = startGameData(data, pending?.via === "intro");
    if (playerData) void this.startPending(answersFromPlayerData(this.card!, playerData));
  }

  async #resetAndOpen(strategy: ResetStrategy, answers: Answers): Promise<void> {
    try {
      await invoke("new_game", { cardId: this.cardId, resetStrategy: strategy });
    } catch (e) {
      void errorDialog(errorText(e));
      return;
    }
    playerAnswers.set(this.cardId, answers);
    updatePlay({ history: [] });
    await this.#reloadMemories();
    await this.#turn("opening", openingInput(this.card!), [], null);
  }

  // History -----------------------------------------------------------------------------------

  /** Stores a message's new text; resolves false (after showing why) when it was refused. */
  async edit(messageId: string, newContent: string): Promise<boolean> {
    try {
      await invoke("edit_message", { messageId, newContent });
    } catch (e) {
      void errorDialog(errorText(e));
      return false;
    }
    await this.#reloadHistory();
    return true;
  }

  async exportChat(format: "txt" | "json"): Promise<void> {
    try {
      const text = await invoke("export_chat", { cardId: this.cardId, format });
      const type = format === "json" ? "application/json;charset=utf-8" : "text/plain;charset=utf-8";
      downloadText(exportFileName(this.card!.cardName, new Date(), format), text, type);
    } catch (e) {
      void errorDialog(errorText(e));
    }
  }

  // Memories ----------------------------------------------------------------------------------

  async #memoryChange(work: () => Promise<unknown>): Promise<void> {
    this.#patch({ notice: null });
    try {
      await work();
    } catch (e) {
      void errorDialog(errorText(e));
    }
    await this.#reloadMemories();
  }

  consolidate(): Promise<void> {
    return this.#memoryChange(async () => {
      const id = await invoke("consolidate_stm", consolidationArgs(this.card!, settings.get()));
      if (id === "") this.#patch({ notice: t("play.nothingConsolidated") });
    });
  }

  promote(ltmId: string): Promise<void> {
    return this.#memoryChange(() => invoke("promote_to_cm", { ltmId }));
  }

  demote(cmId: string): Promise<void> {
    return this.#memoryChange(() => invoke("demote_from_cm", { cmId }));
  }

  // Save slots (read-only once stored: no command puts messages or memories back) --------------

  listSaves(): Promise<SaveListItem[]> {
    return invoke("list_saves", { cardId: this.cardId });
  }

  saveGame(slotName: string): Promise<string> {
    const card = this.card!;
    const snapshot = snapshotJson({
      cardId: card.cardId,
      cardName: card.cardName,
      messages: play.get().history,
      memories: this.state.get().memories,
      playerData: this.answers(),
    });
    return invoke("save_game", { cardId: this.cardId, slotName, snapshotJson: snapshot });
  }

  loadSave(saveId: string): Promise<string> {
    return invoke("load_game", { saveId, cardId: this.cardId });
  }

  deleteSave(saveId: string): Promise<null> {
    return invoke("delete_save", { saveId });
  }
}
