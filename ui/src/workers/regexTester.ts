// World-book patterns run in a module worker with a budget per entry. A pattern that runs past
// its budget counts as not fired; the worker is terminated and a fresh one takes the remaining
// entries, so the verdicts already reached are kept and one bad entry never drops the others.
import type { RegexJob } from "../play/worldBook";

export const REGEX_BUDGET_MS = 250;
/** How long a fresh worker may take to load before its first job is given up. */
const START_ALLOWANCE_MS = 5000;

export interface RegexBatch {
  seq: number;
  text: string;
  jobs: RegexJob[];
}

export type RegexReply = { seq: number; started: true } | { seq: number; index: number; matched: boolean };

export interface RegexRun {
  /** Verdicts by entry index; an index without one did not fire. */
  verdicts: Map<number, boolean>;
  /** Entry indices whose pattern ran past the budget. */
  overBudget: number[];
  /** Set when the worker could not run at all: every pattern left counts as not fired. */
  failure: string | null;
}

export interface WorkerLike {
  postMessage(message: RegexBatch): void;
  terminate(): void;
  onmessage: ((e: { data: RegexReply }) => void) | null;
  onerror: ((e: { message?: string; preventDefault?(): void }) => void) | null;
}

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export function startRegexWorker(): WorkerLike {
  return new Worker(new URL("./regex.worker.ts", import.meta.url), { type: "module", name: "world-book" }) as unknown as WorkerLike;
}

export class RegexTester {
  #worker: WorkerLike | null = null;
  #seq = 0;
  #queue: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly start: () => WorkerLike = startRegexWorker,
    private readonly budgetMs = REGEX_BUDGET_MS,
    private readonly timers: Timers = realTimers,
  ) {}

  /** Starts the worker ahead of the first run. */
  warm(): void {
    this.#worker ??= this.start();
  }

  /** Runs `jobs` against `text`; runs never overlap. */
  run(jobs: readonly RegexJob[], text: string): Promise<RegexRun> {
    const next = this.#queue.then(() => this.#run(jobs, text));
    this.#queue = next.catch(() => undefined);
    return next;
  }

  dispose(): void {
    this.#worker?.terminate();
    this.#worker = null;
  }

  async #run(jobs: readonly RegexJob[], text: string): Promise<RegexRun> {
    const result: RegexRun = { verdicts: new Map(), overBudget: [], failure: null };
    let remaining = [...jobs];
    while (remaining.length > 0 && result.failure === null) {
      remaining = await this.#batch(remaining, text, result);
    }
    return result;
  }

  /** Sends one batch to the worker; resolves with the jobs still undecided when it stops. */
  #batch(jobs: RegexJob[], text: string, result: RegexRun): Promise<RegexJob[]> {
    const worker = (this.#worker ??= this.start());
    const seq = ++this.#seq;
    let left = jobs;
    return new Promise((resolve) => {
      let timer: unknown = null;
      const finish = (rest: RegexJob[]) => {
        if (timer !== null) this.timers.clear(timer);
        worker.onmessage = null;
        worker.onerror = null;
        resolve(rest);
      };
      const arm = (ms: number) => {
        if (timer !== null) this.timers.clear(timer);
        timer = this.timers.set(() => {
          // The job under way ran out of time: drop it and this worker.
          result.overBudget.push(left[0]!.index);
          worker.terminate();
          if (this.#worker === worker) this.#worker = null;
          finish(left.slice(1));
        }, ms);
      };
      worker.onmessage = ({ data }) => {
        if (data.seq !== seq) return;
        if ("index" in data) {
          result.verdicts.set(data.index, data.matched);
          left = left.filter((j) => j.index !== data.index);
          if (left.length === 0) return finish([]);
        }
        arm(this.budgetMs);
      };
      worker.onerror = (e) => {
        e.preventDefault?.();
        worker.terminate();
        if (this.#worker === worker) this.#worker = null;
        result.failure = e.message || "the world-book worker failed";
        finish(left);
      };
      arm(START_ALLOWANCE_MS);
      worker.postMessage({ seq, text, jobs });
    });
  }
}
