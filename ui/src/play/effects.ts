// What the play controller does to the world, handed in: bridge calls, the stream's events, the
// world-book worker, downloads, the settings, frames, the log and waiting. The page passes the
// real ones (views/play/effects.ts); tests pass fakes.
import type { ArgsOf, CommandName, Replies } from "../bridge/commands";
import type { ChatStreamEvent } from "../bridge/commands.gen";
import type { GlobalSettings } from "../records/records.gen";
import type { PatternRunner } from "./assemble";
import type { FrameScheduler } from "./liveReply";

export interface PlayEffects {
  /** One command; the back end's error text rejects it. */
  call<C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<Replies[C]>;
  /** Subscribes to the "chat-stream" events; returns the function that ends the subscription. */
  onChatStream(fn: (event: ChatStreamEvent) => void): () => void;
  /** The world-book worker; `warm` starts it ahead of a card's first turn. */
  patterns: PatternRunner & { warm(): void };
  /** Saves a file the page made; resolves with the path it was saved under. */
  download(fileName: string, text: string, type: string): Promise<string>;
  settings(): GlobalSettings | null;
  frame: FrameScheduler;
  warn(message: string): void;
  /** Resolves after `ms`, or rejects with the signal's reason when it aborts first. */
  wait(ms: number, signal: AbortSignal): Promise<void>;
}

/**
 * `work`, unless `signal` aborts first: then the result rejects with the signal's reason and
 * whatever `work` brings later is dropped. (A command that is already out still runs to its end.)
 */
export function abortable<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(signal.reason as unknown);
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(signal.reason as unknown);
    signal.addEventListener("abort", onAbort, { once: true });
    work.then(
      (v) => {
        signal.removeEventListener("abort", onAbort);
        resolve(v);
      },
      (e: unknown) => {
        signal.removeEventListener("abort", onAbort);
        reject(e);
      },
    );
  });
}
