// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AssetPicker } from "../../../src/views/creator/AssetPicker";
import { asset as assetRow, FakeObserver, installFakeObserver } from "../../support/assets";
import { allByTestId, click, dialogs, mount, settle, stubDialogs, unmount } from "../../support/dom";
import { FakeBridge } from "../../support/fakeBridge";
import { pngBase64 } from "../../support/pictures";

installFakeObserver();

const asset = (i: number, mimeType = "image/png") => assetRow(i, mimeType, 3);
const DATA: Record<string, string> = { a0: pngBase64(1, 1), a1: pngBase64(2, 2) };

let bridge: FakeBridge;
let root: HTMLElement;
let picked: { assetId: string; data: string }[];
const reads = () => bridge.calls.filter((c) => c.cmd === "get_asset").map((c) => c.args.assetId);

beforeEach(async () => {
  stubDialogs();
  FakeObserver.all = [];
  picked = [];
  bridge = new FakeBridge((c) => {
    if (c.cmd === "list_assets") return [asset(0), asset(1, "image/webp"), asset(2, "audio/wav")];
    if (c.cmd === "get_asset") return JSON.stringify({ asset: asset(0), data: DATA[c.args.assetId as string] });
    return null;
  }).install();
  root = await mount(<AssetPicker cardId="c" onPick={({ asset, data }) => picked.push({ assetId: asset.assetId, data })} onClose={() => undefined} />);
  await settle();
});

afterEach(async () => {
  await unmount(root);
});

describe("the asset picker", () => {
  it("offers the images only, reads each thumbnail once it shows, and a pick takes the shown thumbnail's bare data without reading it again", async () => {
    const choices = allByTestId(dialogs(), "asset-choice");
    expect(choices.map((c) => c.dataset.assetId)).toEqual(["a0", "a1"]);
    expect(reads()).toEqual([]);
    FakeObserver.all.forEach((o) => o.showAll());
    await settle();
    expect(reads()).toEqual(["a0", "a1"]);
    expect(choices[1]!.querySelector("img")!.getAttribute("src")).toBe(`data:image/webp;base64,${DATA.a1}`);
    await click(choices[1]!);
    await settle();
    expect(picked).toEqual([{ assetId: "a1", data: DATA.a1 }]);
    expect(reads()).toEqual(["a0", "a1"]);
  });

  it("reads the picture when it is picked before its thumbnail has loaded", async () => {
    await click(allByTestId(dialogs(), "asset-choice")[0]!);
    await settle();
    expect(picked).toEqual([{ assetId: "a0", data: DATA.a0 }]);
    expect(reads()).toEqual(["a0"]);
  });
});
