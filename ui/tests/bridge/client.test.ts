import { beforeEach, describe, expect, it } from "vitest";
import { invoke } from "../../src/bridge/client";
import { openDialog } from "../../src/bridge/shell";
import { BridgeError, errorText } from "../../src/errors";
import { FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = new FakeBridge().install();
});

describe("replies are decoded by their kind", () => {
  const card = { cardId: "c1", cardName: "林" };
  it.each([
    ["text holding JSON is parsed again", "load_card", { cardId: "c1" }, JSON.stringify(card), card],
    ["plain text stays text", "save_card", { cardJson: "{}" }, "/data/cards/c1.rp-card.json", "/data/cards/c1.rp-card.json"],
    ["the json chat export stays text", "export_chat", { cardId: "c1", format: "json" }, '[\n  {"a": 1}\n]', '[\n  {"a": 1}\n]'],
    ["the save snapshot stays text", "load_game", { saveId: "s", cardId: "c1" }, '{"version":1}', '{"version":1}'],
    ["a JSON value arrives as it is", "list_cards", undefined, [card], [card]],
    ["a number", "get_assets_total_size", { cardId: "c1" }, 1024, 1024],
    ["null", "delete_card", { cardId: "c1" }, null, null],
  ] as const)("%s", async (_name, cmd, args, reply, expected) => {
    bridge.answer = () => reply;
    const got = await (invoke as (c: string, a?: unknown) => Promise<unknown>)(cmd, args);
    expect(got).toEqual(expected);
    expect(bridge.calls).toEqual([{ cmd, args: args ?? {} }]);
  });
});

describe("errors reach the caller as a BridgeError holding the back end's text and the command", () => {
  it.each([
    ["an Error", () => Promise.reject(new Error("读取卡片文件失败: No such file or directory"))],
    ["a plain rejection", () => Promise.reject("读取卡片文件失败: No such file or directory")],
  ])("from %s", async (_name, fail) => {
    bridge.answer = fail;
    const failed = invoke("load_card", { cardId: "x" });
    await expect(failed).rejects.toBeInstanceOf(BridgeError);
    await expect(failed).rejects.toMatchObject({ command: "load_card", message: "读取卡片文件失败: No such file or directory" });
  });

  it("a refused shell operation keeps its text", async () => {
    bridge.answer = () => Promise.reject(new Error("Command plugin:dialog|open not allowed by ACL"));
    await expect(openDialog({ multiple: false, filters: [] })).rejects.toMatchObject({
      command: "plugin:dialog|open",
      message: "Command plugin:dialog|open not allowed by ACL",
    });
  });

  it("a text reply that holds no JSON fails as its command", async () => {
    bridge.answer = () => "{oops";
    await expect(invoke("load_card", { cardId: "x" })).rejects.toMatchObject({ command: "load_card", name: "BridgeError" });
  });
});

describe("errorText", () => {
  it.each([
    ["a back-end error: its text", new BridgeError("delete_card", "删除卡片失败: busy"), "删除卡片失败: busy"],
    ["an Error of ours: its message", new Error("卡片数据不完整"), "卡片数据不完整"],
    ["a thrown text: as it is", "网络请求失败", "网络请求失败"],
    ["anything else: as text", 42, "42"],
  ])("%s", (_name, thrown, text) => {
    expect(errorText(thrown)).toBe(text);
  });
});

describe("nothing malformed goes on the wire", () => {
  it.each([
    ["undefined text", "load_card", { cardId: undefined }],
    ["null text", "load_card", { cardId: null }],
    ["a number for text", "load_card", { cardId: 5 }],
    ["NaN integer", "get_chat_history", { cardId: "c", limit: NaN, offset: 0 }],
    ["fractional integer", "get_chat_history", { cardId: "c", limit: 10.5, offset: 0 }],
    ["digits as a string", "get_chat_history", { cardId: "c", limit: "10", offset: 0 }],
    ["a missing key", "export_card", { cardId: "c" }],
    ["a list with a number", "update_asset_tags", { cardId: "c", assetId: "a", tags: ["x", 1] }],
    ["an undefined extra key", "load_game", { saveId: "s", cardId: undefined }],
  ])("%s throws before sending", async (_name, cmd, args) => {
    await expect((invoke as (c: string, a?: unknown) => Promise<unknown>)(cmd, args)).rejects.toBeInstanceOf(TypeError);
    expect(bridge.calls).toEqual([]);
  });

  it("-1 is an integer", async () => {
    bridge.answer = () => "[]";
    await expect(invoke("get_chat_history", { cardId: "c", limit: -1, offset: 0 })).resolves.toEqual([]);
  });
});

describe("the open dialog", () => {
  it.each([
    ["a path", "/home/u/card.json", "/home/u/card.json"],
    ["a list", ["/a.json", "/b.json"], "/a.json"],
    ["cancel", null, null],
  ])("answers %s", async (_name, reply, expected) => {
    bridge.answer = () => reply;
    await expect(openDialog({ multiple: false, filters: [{ name: "JSON", extensions: ["json"] }] })).resolves.toBe(expected);
    expect(bridge.calls[0]).toEqual({
      cmd: "plugin:dialog|open",
      args: { options: { multiple: false, filters: [{ name: "JSON", extensions: ["json"] }] } },
    });
  });
});
