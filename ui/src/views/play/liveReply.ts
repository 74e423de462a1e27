// The reply being streamed. Deltas go into the splitter at once; what is shown is committed at
// most once per animation frame, however many deltas arrived in between.
import { ReplySplitter, type ParsedModule } from "../../play/splitter";
import type { OutputModule } from "../../records/card";
import { Store } from "../../stores/store";

export interface LiveView {
  modules: readonly ParsedModule[];
  /** Commits so far: one per frame that had new text. */
  commits: number;
}

export type FrameScheduler = (fn: () => void) => unknown;

export class LiveReply {
  readonly view = new Store<LiveView>({ modules: [], commits: 0 });
  readonly #splitter: ReplySplitter;
  #scheduled = false;
  #closed = false;

  constructor(
    modules: readonly OutputModule[],
    private readonly frame: FrameScheduler = (fn) => requestAnimationFrame(fn),
  ) {
    this.#splitter = new ReplySplitter(modules);
  }

  push(delta: string): void {
    if (this.#closed) return;
    this.#splitter.push(delta);
    if (this.#scheduled) return;
    this.#scheduled = true;
    this.frame(() => {
      this.#scheduled = false;
      if (!this.#closed) this.view.set({ modules: this.#splitter.display(), commits: this.view.get().commits + 1 });
    });
  }

  /** Stops taking deltas (the turn has ended). */
  close(): void {
    this.#closed = true;
  }
}
