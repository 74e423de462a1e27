// World-book patterns run in a module worker with a budget per entry. A batch first goes out
// plain (verdicts come back together); when the worker falls silent past the budget, it is
// terminated and the undecided entries go again, carefully (each verdict at once), to a fresh
// worker: there a pattern that runs past its budget counts as not fired, its worker is
// replaced, and the entries after it still run. One bad entry never drops the good ones.
import type { RegexJob } from "../play/worldBook";

export const REGEX_BUDGET_MS = 250;
/** How long a fresh worker may take to load before its first job is given up. */
const START_ALLOWANCE_MS = 5000;

export interface RegexBatch {
  seq: number;
  text: string;
  jobs: RegexJob[];
  /** Answer each verdict at once. */
  careful: boolean;
}

export type RegexReply = { seq: number; started: true } | { seq: number; verdicts: [index: number, matched: boolean][] };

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

function startRegexWorker(): WorkerLike {
  return new Worker(new URL("./regex.worker.ts", import.meta.url), { type: "module", name: "world-book" }) as unknown as WorkerLike;
}

export class RegexTester {
  #worker: WorkerLike | null = null;
  #seq = 0;
  #queue: Promise<unknown> = Promise.resolve();
  #running = 0;

  constructor(
    private readonly start: () => WorkerLike = startRegexWorker,
    private readonly budgetMs = REGEX_BUDGET_MS,
    private readonly timers: Timers = realTimers,
  ) {}

  /** Starts the worker ahead of the first run. */
  warm(): void {
    this.#worker ??= this.start();
  }

  /**
   * Runs `jobs` against `text`; runs never overlap. When none is under way the batch is posted
   * before this returns, so the worker starts while the page goes on with its own work.
   */
  run(jobs: readonly RegexJob[], text: string): Promise<RegexRun> {
    const next = this.#running === 0 ? this.#run(jobs, text) : this.#queue.then(() => this.#run(jobs, text));
    this.#running++;
    this.#queue = next.catch(() => undefined).then(() => void this.#running--);
    return next;
  }

  dispose(): void {
    this.#worker?.terminate();
    this.#worker = null;
  }

  async #run(jobs: readonly RegexJob[], text: string): Promise<RegexRun> {
    const result: RegexRun = { verdicts: new Map(), overBudget: [], failure: null };
    let remaining = [...jobs];
    let careful = false;
    while (remaining.length > 0 && result.failure === null) {
      const stalled = await this.#batch(remaining, text, careful, result);
      remaining = remaining.filter((j) => !result.verdicts.has(j.index) && !result.overBudget.includes(j.index));
      if (stalled) careful = true;
    }
    return result;
  }

  /**
   * Sends one batch; resolves when every job is decided (false), or when the worker stalled
   * past the budget and was dropped (true). A careful batch that stalls counts its undecided
   * first job as over budget.
   */
  #batch(jobs: RegexJob[], text: string, careful: boolean, result: RegexRun): Promise<boolean> {
    const worker = (this.#worker ??= this.start());
    const seq = ++this.#seq;
    let left = jobs.length;
    return new Promise((resolve) => {
      let timer: unknown = null;
      const finish = (stalled: boolean) => {
        if (timer !== null) this.timers.clear(timer);
        worker.onmessage = null;
        worker.onerror = null;
        resolve(stalled);
      };
      const drop = () => {
        worker.terminate();
        if (this.#worker === worker) this.#worker = null;
      };
      const arm = (ms: number) => {
        if (timer !== null) this.timers.clear(timer);
        timer = this.timers.set(() => {
          drop();
          if (careful) {
            const stuck = jobs.find((j) => !result.verdicts.has(j.index));
            if (stuck) result.overBudget.push(stuck.index);
          }
          finish(true);
        }, ms);
      };
      worker.onmessage = ({ data }) => {
        if (data.seq !== seq) return;
        if ("verdicts" in data) {
          for (const [index, matched] of data.verdicts) result.verdicts.set(index, matched);
          left -= data.verdicts.length;
          if (left <= 0) return finish(false);
        }
        arm(this.budgetMs);
      };
      worker.onerror = (e) => {
        e.preventDefault?.();
        drop();
        result.failure = e.message || "the world-book worker failed";
        finish(false);
      };
      arm(START_ALLOWANCE_MS);
      worker.postMessage({ seq, text, jobs, careful });
    });
  }
}
