// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DialogHost } from "../../src/components/dialogs";
import type { Asset } from "../../src/records/records.gen";
import { AssetLibrary } from "../../src/views/AssetLibrary";
import { asset, FakeObserver, installFakeObserver } from "../support/assets";
import { allByTestId, byTestId, click, dialogs, isolation, mount, REVERSING, settle, stubDialogs, unmount } from "../support/dom";
import { FakeBridge, type Call } from "../support/fakeBridge";
import { pngBase64 } from "../support/pictures";

stubDialogs();

installFakeObserver();
// jsdom draws no frames: a frame is a timer here.
globalThis.requestAnimationFrame ??= (fn: FrameRequestCallback) => setTimeout(() => fn(performance.now()), 0) as unknown as number;
globalThis.cancelAnimationFrame ??= (id: number) => clearTimeout(id);

let items: Asset[];
let cardName: string;
let bridge: FakeBridge;
let root: HTMLElement;
const answer = (c: Call): unknown => {
  switch (c.cmd) {
    case "list_assets":
      return items;
    case "get_assets_total_size":
      return items.reduce((n, a) => n + a.fileSize, 0);
    case "list_cards":
      return [{ cardId: "c", cardName, lastSavedAt: "", characterCount: 0 }];
    case "get_asset":
      return JSON.stringify({ asset: items[0], data: pngBase64(1, 1) });
    case "delete_asset":
      items = items.filter((a) => a.assetId !== c.args.assetId);
      return null;
    default:
      return null;
  }
};
const $ = (id: string) => byTestId(root, id);
const rows = () => allByTestId(root, "asset-item");

beforeEach(async () => {
  FakeObserver.all = [];
  items = [...Array.from({ length: 10 }, (_, i) => asset(i)), asset(10, "audio/wav")];
  cardName = "林间";
  bridge = new FakeBridge(answer).install();
  await show();
});
afterEach(() => unmount(root));

async function show() {
  root = await mount(
    <>
      <AssetLibrary cardId="c" />
      <DialogHost />
    </>,
  );
  await settle();
}

describe("asset library", () => {
  it("reads thumbnails only for the image rows that came into view", async () => {
    expect(rows()).toHaveLength(11);
    expect(bridge.calls.filter((c) => c.cmd === "get_asset")).toEqual([]);
    await act(() => FakeObserver.all[0]!.show(rows().slice(0, 3)));
    await settle();
    expect(bridge.calls.filter((c) => c.cmd === "get_asset").map((c) => c.args.assetId)).toEqual(["a0", "a1", "a2"]);
    expect(rows()[0]!.querySelector("img")?.getAttribute("src")).toBe(`data:image/png;base64,${pngBase64(1, 1)}`);
    expect(rows()[10]!.querySelector("img, audio, video")).toBeNull();
    expect(FakeObserver.all[0]!.targets.has(rows()[10]!)).toBe(false);
  });

  it("renders a screenful of a long list at once and the rest over the next frames", async () => {
    items = Array.from({ length: 60 }, (_, i) => asset(i));
    await unmount(root);
    root = await mount(<AssetLibrary cardId="c" />);
    await settle(1);
    const first = rows().length;
    await act(() => new Promise((r) => setTimeout(r, 100)));
    expect([first, rows().length]).toEqual([24, 60]);
    expect(rows().map((r) => r.dataset.assetId)).toEqual(items.map((a) => a.assetId));
  });

  it("shows the total in MiB against the quota and reads it again after a delete", async () => {
    expect($("asset-total").textContent).toContain("已用 0.01 MiB / 50.00 MiB");
    await click(byTestId(rows()[0]!, "asset-delete"));
    await click(byTestId(dialogs(), "dialog-confirm"));
    await settle();
    expect(rows()).toHaveLength(10);
    expect(bridge.calls.filter((c) => c.cmd === "delete_asset").map((c) => c.args)).toEqual([{ cardId: "c", assetId: "a0" }]);
    expect($("asset-total").dataset.bytes).toBe("10000");
  });

  it("isolates the card's name in its title, and an asset's name and tags in its row and dialogs", async () => {
    await unmount(root);
    cardName = REVERSING;
    items = [{ ...asset(0), fileName: REVERSING, tags: [REVERSING, "夜"] }];
    await show();
    await click(byTestId(rows()[0]!, "asset-delete"));
    expect(isolation(REVERSING, root, dialogs())).toEqual({ isolated: 6, bare: [] });
    await click(byTestId(dialogs(), "dialog-cancel"));
  });
});
