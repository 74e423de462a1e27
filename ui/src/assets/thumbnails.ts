// Thumbnails of a card's image assets, read with `get_asset` only when asked for (a row became
// visible), one read at a time, each at most once. The loader lives as long as the asset screen
// and is dropped with it, data and all.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { logShown } from "../log";
import type { Asset } from "../records/records.gen";
import { Store, type Loadable } from "../stores/store";

/** A thumbnail's image source, as a data URL, once read. */
export type Thumbnail = Loadable<string>;

export class ThumbnailLoader {
  readonly thumbnails = new Store<ReadonlyMap<string, Thumbnail>>(new Map());
  readonly #queue: Asset[] = [];
  #running = false;
  #closed = false;

  constructor(readonly cardId: string) {}

  /** Asks for an image's thumbnail; repeated asks of one asset are ignored. */
  request(asset: Asset): void {
    if (this.#closed || asset.assetType !== "image" || this.thumbnails.get().has(asset.assetId)) return;
    this.#set(asset.assetId, { state: "loading" });
    this.#queue.push(asset);
    if (!this.#running) void this.#pump();
  }

  /** Drops a deleted asset's thumbnail. */
  forget(assetId: string): void {
    const next = new Map(this.thumbnails.get());
    next.delete(assetId);
    this.thumbnails.set(next);
  }

  /** Ends the loader: queued reads are dropped, and answers still coming are ignored. */
  close(): void {
    this.#closed = true;
    this.#queue.length = 0;
    this.thumbnails.set(new Map());
  }

  #set(assetId: string, t: Thumbnail): void {
    this.thumbnails.set(new Map(this.thumbnails.get()).set(assetId, t));
  }

  async #pump(): Promise<void> {
    this.#running = true;
    for (let asset = this.#queue.shift(); asset; asset = this.#queue.shift()) {
      let t: Thumbnail;
      try {
        const { data } = await invoke("get_asset", { cardId: this.cardId, assetId: asset.assetId });
        t = { state: "ready", value: `data:${asset.mimeType};base64,${data}` };
      } catch (e) {
        logShown(e);
        t = { state: "error", message: errorText(e) };
      }
      if (this.#closed) break;
      if (this.thumbnails.get().has(asset.assetId)) this.#set(asset.assetId, t);
    }
    this.#running = false;
  }
}
