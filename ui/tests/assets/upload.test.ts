// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { backendMimeType, bareBase64, parseTags, uploadFiles } from "../../src/assets/upload";
import { deferred, FakeBridge } from "../support/fakeBridge";

describe("upload fields", () => {
  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", "iVBORw0KGgo="],
    ["data:application/octet-stream;base64,AAEC", "AAEC"],
    ["data:;base64,", ""],
    ["data:image/svg+xml;charset=utf-8;base64,PHN2Zz4=", "PHN2Zz4="],
  ])("data URL %j → %j", (url, bare) => {
    expect(bareBase64(url)).toBe(bare);
  });

  it.each([
    ["甲，乙, ,甲", ["甲", "乙", "甲"]],
    ["", []],
    [" , ，", []],
    ["  立绘 ", ["立绘"]],
    ["a,,b", ["a", "b"]],
  ])("tags from %j", (text, tags) => {
    expect(parseTags(text)).toEqual(tags);
  });

  it.each([
    ["audio/x-wav", "audio/wav"],
    ["audio/wave", "audio/wav"],
    ["video/x-msvideo", "video/avi"],
    ["image/vnd.microsoft.icon", "image/ico"],
    ["image/x-icon", "image/ico"],
    ["image/png", "image/png"],
    ["image/tiff", "image/tiff"],
    ["", ""],
    ["constructor", "constructor"],
  ])("type %j is sent as %j", (type, sent) => {
    expect(backendMimeType(type)).toBe(sent);
  });
});

describe("uploading files", () => {
  it("sends one file at a time, bare Base64 and the mapped type; a refused file does not stop the next", async () => {
    const first = deferred<unknown>();
    let sent = 0;
    const bridge = new FakeBridge((c) => (++sent === 1 ? first.promise : JSON.stringify({ assetId: "b", fileName: c.args.fileName }))).install();
    const files = [new File([new Uint8Array([0, 1, 2])], "响.wav", { type: "audio/x-wav" }), new File(["<svg/>"], "a.svg", { type: "image/svg+xml" })];
    const started: number[] = [];
    const running = uploadFiles("card-1", files, ["甲", "甲"], null, (i) => started.push(i));
    // Reading the first file takes a while under load: wait for its call, then give a second
    // one the time to show up if it were sent alongside.
    await vi.waitFor(() => expect(bridge.calls).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 20));
    expect(bridge.calls).toHaveLength(1);
    first.reject("文件大小 2.86MB 超出图片类型限制 2MB");
    const results = await running;
    expect(started).toEqual([0, 1]);
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { cardId: "card-1", fileData: "AAEC", fileName: "响.wav", mimeType: "audio/wav", tags: ["甲", "甲"] },
      { cardId: "card-1", fileData: btoa("<svg/>"), fileName: "a.svg", mimeType: "image/svg+xml", tags: ["甲", "甲"] },
    ]);
    expect(results.map((r) => ("error" in r ? r.error : r.asset.assetId))).toEqual(["文件大小 2.86MB 超出图片类型限制 2MB", "b"]);
  });

  it("refuses a file over its kind's limit or the card's total before reading it; stored files count toward the total", async () => {
    const bridge = new FakeBridge((c) => JSON.stringify({ assetId: c.args.fileName, fileSize: atob(c.args.fileData as string).length })).install();
    const read = vi.spyOn(FileReader.prototype, "readAsDataURL");
    const files = [
      new File([new Uint8Array(2 * 1048576 + 1)], "大.png", { type: "image/png" }),
      new File([new Uint8Array(8)], "小.png", { type: "image/png" }),
      new File([new Uint8Array(3)], "满.wav", { type: "audio/x-wav" }),
      new File(["%PDF"], "说明.pdf", { type: "application/pdf" }),
    ];
    const results = await uploadFiles("card-1", files, [], 50 * 1048576 - 10, () => undefined);
    expect(results.map((r) => ("error" in r ? r.error : r.asset.assetId))).toEqual([
      "这个文件有 2.01 MiB，超过了图片每个 2 MiB 的上限。",
      "小.png",
      "上传后这张卡片的素材共 50.01 MiB，超过了每张卡片 50 MiB 的上限。",
      "不支持的 MIME 类型: application/pdf",
    ]);
    expect(bridge.calls.map((c) => c.args.fileName)).toEqual(["小.png"]);
    expect(read).toHaveBeenCalledTimes(1);
    read.mockRestore();
  });
});
