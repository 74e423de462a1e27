// The reply being streamed. Deltas go into the splitter at once; what is shown is committed at
// most once per frame (the scheduler's), however many deltas arrived in between.
import type { OutputModule } from "../records/records.gen";
import { Store } from "../stores/store";
import { ReplySplitter, type ParsedModule } from "./splitter";

export interface LiveView {
  modules: readonly ParsedModule[];
  /** Commits so far: one per frame that had new text. */
  commits: number;
}

/** Runs `fn` before the next frame is drawn (requestAnimationFrame in the page). */
export type FrameScheduler = (fn: () => void) => unknown;

export class LiveReply {
  readonly view = new Store<LiveView>({ modules: [], commits: 0 });
  readonly #splitter: ReplySplitter;
  #scheduled = false;
  #closed = false;
  #received = false;

  constructor(
    modules: readonly OutputModule[],
    private readonly frame: FrameScheduler,
  ) {
    this.#splitter = new ReplySplitter(modules);
  }

  push(delta: string): void {
    if (this.#closed) return;
    this.#received ||= delta !== "";
    this.#splitter.push(delta);
    if (this.#scheduled) return;
    this.#scheduled = true;
    this.frame(() => {
      this.#scheduled = false;
      if (!this.#closed) this.view.set({ modules: this.#splitter.display(), commits: this.view.get().commits + 1 });
    });
  }

  /** Whether any text arrived. */
  get received(): boolean {
    return this.#received;
  }

  /** What the reply shows for the text received so far. */
  shown(): readonly ParsedModule[] {
    return this.#splitter.display();
  }

  /** Stops taking deltas (the turn has ended). */
  close(): void {
    this.#closed = true;
  }
}
