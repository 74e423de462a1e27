// The play controller's effects over a small in-memory back end: one card's stored history,
// memories and save slots, a turn command that waits to be answered, the "chat-stream" events
// the test emits, frames and waits that run when the test says.
import type { ArgsOf, CommandName, Replies } from "../../src/bridge/commands";
import type { ChatStreamEvent } from "../../src/bridge/commands.gen";
import type { PlayEffects } from "../../src/play/effects";
import type { RegexJob } from "../../src/play/worldBook";
import type { ChatMessage, MemoryLists, RpCard, SaveListItem } from "../../src/records/records.gen";
import type { RegexRun } from "../../src/workers/regexTester";
import { message } from "./cards";
import { deferred } from "./fakeBridge";
import { chatModel, storedSettings } from "./settings";

export interface Call {
  cmd: CommandName;
  args: Record<string, unknown>;
}

type Waiting = ReturnType<typeof deferred<void>>;

export class FakePlay implements PlayEffects {
  calls: Call[] = [];
  history: ChatMessage[] = [];
  memories: MemoryLists = { stm: [], ltm: [], cm: [] };
  saves: (SaveListItem & { snapshot: string })[] = [];
  downloads: { fileName: string; text: string }[] = [];
  warnings: string[] = [];
  /** Commands that fail with this text instead of answering. */
  failing = new Map<CommandName, string>();
  /** Commands that wait until `answer(cmd)`. */
  held = new Set<CommandName>(["send_message", "regenerate_last"]);
  #held: { cmd: CommandName; args: Record<string, unknown>; result: ReturnType<typeof deferred<unknown>> }[] = [];
  #listeners = new Set<(e: ChatStreamEvent) => void>();
  #frames: (() => void)[] = [];
  #waits: Waiting[] = [];
  /** The text streamed since the last turn command, as the back end would store it. */
  #streamed = "";
  /** Set: the world-book worker answers only when `patternsDone` is called. */
  holdPatterns = false;
  #patterns: ReturnType<typeof deferred<RegexRun>>[] = [];

  constructor(public card: RpCard) {}

  settings = () => ({ ...storedSettings, models: [chatModel("m1")], defaultModelId: "m1" });
  frame = (fn: () => void) => this.#frames.push(fn);
  warn = (m: string) => void this.warnings.push(m);
  download = (fileName: string, text: string) => {
    this.downloads.push({ fileName, text });
    return Promise.resolve(`/downloads/${fileName}`);
  };
  onChatStream = (fn: (e: ChatStreamEvent) => void) => {
    this.#listeners.add(fn);
    return () => void this.#listeners.delete(fn);
  };
  patterns = {
    run: (_jobs: readonly RegexJob[], _text: string): Promise<RegexRun> => {
      if (!this.holdPatterns) return Promise.resolve({ verdicts: new Map(), overBudget: [], failure: null });
      const d = deferred<RegexRun>();
      this.#patterns.push(d);
      return d.promise;
    },
    warm: () => undefined,
  };
  wait = (_ms: number, signal: AbortSignal) => {
    const d = deferred<void>();
    signal.addEventListener("abort", () => d.reject(signal.reason));
    this.#waits.push(d);
    return d.promise;
  };

  /** The names of the calls so far, and forgets them. */
  take(): string[] {
    const out = this.calls.map((c) => c.cmd);
    this.calls = [];
    return out;
  }

  emit(e: ChatStreamEvent): void {
    if (e.type === "delta") this.#streamed += e.content;
    for (const fn of [...this.#listeners]) fn(e);
  }

  delta(...pieces: string[]): void {
    for (const p of pieces) this.emit({ type: "delta", content: p });
  }

  runFrames(): void {
    const due = this.#frames;
    this.#frames = [];
    for (const f of due) f();
  }

  /** Ends the waits that are pending (a stop asked for again). */
  tick(): void {
    const due = this.#waits;
    this.#waits = [];
    for (const w of due) w.resolve();
  }

  patternsDone(): void {
    for (const p of this.#patterns.splice(0)) p.resolve({ verdicts: new Map(), overBudget: [], failure: null });
  }

  /** The request list of the latest turn command. */
  lastRequest(): { role: string; content: string }[] {
    const turn = this.calls
      .concat()
      .reverse()
      .find((c) => c.cmd === "send_message" || c.cmd === "regenerate_last");
    return turn ? (JSON.parse(turn.args.messagesJson as string) as { role: string; content: string }[]) : [];
  }

  /** Answers the held turn command as the back end would: stores the turn, or fails with `failure`. */
  answer(failure?: string): void {
    const held = this.#held.shift();
    if (!held) throw new Error("no turn command is waiting");
    const text = this.#streamed;
    this.#streamed = "";
    if (failure !== undefined) return held.result.reject(failure);
    if (held.cmd === "send_message") {
      const request = JSON.parse(held.args.messagesJson as string) as { role: string; content: string }[];
      this.history.push(message("user", request.at(-1)!.content));
    }
    this.history.push(message("assistant", text));
    held.result.resolve(text);
  }

  call = <C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<Replies[C]> => {
    const a = args as Record<string, unknown>;
    this.calls.push({ cmd, args: a });
    const failure = this.failing.get(cmd);
    if (failure !== undefined) return Promise.reject(failure);
    if (this.held.has(cmd)) {
      if (cmd === "regenerate_last") {
        const last = this.history.filter((m) => m.role === "assistant").at(-1);
        if (last) this.history.splice(this.history.indexOf(last), 1);
      }
      const result = deferred<unknown>();
      this.#held.push({ cmd, args: a, result });
      return result.promise as Promise<Replies[C]>;
    }
    return Promise.resolve(this.#answer(cmd, a) as Replies[C]);
  };

  #answer(cmd: CommandName, a: Record<string, unknown>): unknown {
    switch (cmd) {
      case "load_card":
        return structuredClone(this.card);
      case "get_chat_history":
        return this.history.slice(a.offset as number);
      case "get_memories":
        return structuredClone(this.memories);
      case "new_game":
        this.history = [];
        this.memories = a.resetStrategy === "full" ? { stm: [], ltm: [], cm: [] } : { ...this.memories, stm: [] };
        return null;
      case "edit_message": {
        const m = this.history.find((x) => x.messageId === a.messageId);
        if (m) Object.assign(m, { content: a.newContent, isEdited: true });
        return null;
      }
      case "export_chat":
        return this.history.map((m) => `${m.role}: ${m.content}`).join("\n");
      case "save_game": {
        const saveId = `s${this.saves.length + 1}`;
        this.saves.push({ saveId, slotName: a.slotName as string, savedAt: "", messageCount: this.history.length, snapshot: a.snapshotJson as string });
        return saveId;
      }
      case "list_saves":
        return this.saves.map(({ snapshot: _, ...item }) => item);
      case "load_game":
        return this.saves.find((s) => s.saveId === a.saveId)?.snapshot ?? "";
      case "delete_save":
        this.saves = this.saves.filter((s) => s.saveId !== a.saveId);
        return null;
      default:
        return null;
    }
  }
}

/** Lets every pending promise run (a task runs after all microtasks). */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
