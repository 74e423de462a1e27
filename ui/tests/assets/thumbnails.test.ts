import { describe, expect, it } from "vitest";
import { ThumbnailLoader } from "../../src/assets/thumbnails";
import type { Asset } from "../../src/records/records.gen";
import { deferred, FakeBridge } from "../support/fakeBridge";

const asset = (assetId: string, mimeType = "image/png"): Asset => ({
  assetId,
  cardId: "c",
  fileName: `${assetId}.png`,
  mimeType,
  assetType: mimeType.startsWith("image/") ? "image" : "audio",
  fileSize: 3,
  tags: [],
  createdAt: "2026-01-01T00:00:00Z",
});
const settle = () => new Promise((r) => setTimeout(r, 0));

describe("thumbnails", () => {
  it("reads each image once, one at a time, and makes a data URL of the bare Base64", async () => {
    const first = deferred<unknown>();
    const bridge = new FakeBridge((c) =>
      c.args.assetId === "a" ? first.promise : JSON.stringify({ asset: asset(c.args.assetId as string), data: "AAEC" }),
    ).install();
    const loader = new ThumbnailLoader("c");
    loader.request(asset("a"));
    loader.request(asset("b", "image/svg+xml"));
    loader.request(asset("a"));
    loader.request(asset("w", "audio/wav"));
    await settle();
    expect(bridge.calls.map((c) => c.args.assetId)).toEqual(["a"]);
    first.reject("读取素材文件失败: No such file or directory");
    await settle();
    expect(bridge.calls.filter((c) => c.cmd === "get_asset").map((c) => c.args)).toEqual([
      { cardId: "c", assetId: "a" },
      { cardId: "c", assetId: "b" },
    ]);
    // The failed one shows as "no preview"; its reason goes to the log.
    expect(bridge.calls.filter((c) => c.cmd === "write_log").map((c) => c.args.message)).toEqual([
      "shown to the user (get_asset): 读取素材文件失败: No such file or directory",
    ]);
    expect(Object.fromEntries(loader.thumbnails.get())).toEqual({
      a: { state: "error", message: "读取素材文件失败: No such file or directory" },
      b: { state: "ready", value: "data:image/svg+xml;base64,AAEC" },
    });
  });

  it("after closing, queued reads are dropped and a late answer is ignored", async () => {
    const first = deferred<unknown>();
    const bridge = new FakeBridge(() => first.promise).install();
    const loader = new ThumbnailLoader("c");
    loader.request(asset("a"));
    loader.request(asset("b"));
    await settle();
    loader.close();
    first.resolve(JSON.stringify({ asset: asset("a"), data: "AAEC" }));
    await settle();
    expect(bridge.calls).toHaveLength(1);
    expect(loader.thumbnails.get().size).toBe(0);
    loader.request(asset("c"));
    expect(bridge.calls).toHaveLength(1);
  });
});
