// Asset rows and an IntersectionObserver that reports only what a test shows it, for the screens
// that read thumbnails of the rows in view.
import type { Asset } from "../../src/records/records.gen";

export const asset = (i: number, mimeType = "image/png", fileSize = 1000): Asset => ({
  assetId: `a${i}`,
  cardId: "c",
  fileName: `图${i}.png`,
  mimeType,
  assetType: mimeType.startsWith("image/") ? "image" : "audio",
  fileSize,
  tags: [],
  createdAt: "2026-01-01T00:00:00Z",
});

/** Rows come into view only when the test says so. Install with installFakeObserver(). */
export class FakeObserver {
  static all: FakeObserver[] = [];
  targets = new Set<Element>();
  constructor(readonly callback: (entries: { target: Element; isIntersecting: boolean }[]) => void) {
    FakeObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.add(el);
  }
  unobserve(el: Element) {
    this.targets.delete(el);
  }
  disconnect() {
    this.targets.clear();
  }
  show(els: Element[]) {
    this.callback(els.map((target) => ({ target, isIntersecting: true })));
  }
  showAll() {
    this.show([...this.targets]);
  }
}

export function installFakeObserver(): void {
  globalThis.IntersectionObserver = FakeObserver as unknown as typeof IntersectionObserver;
}
