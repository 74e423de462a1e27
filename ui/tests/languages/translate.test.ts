import { beforeEach, describe, expect, it } from "vitest";
import { translateLanguage, translatedCount } from "../../src/languages/translate";
import { CacheBackEnd } from "../support/cacheBackEnd";
import { deferred, FakeBridge } from "../support/fakeBridge";

const source = Object.fromEntries(Array.from({ length: 81 }, (_, i) => [`area.k${i}`, `文${i}`]));
const PREVIOUS = ' {"area.k0": "old", "x":[1, 2.50]} \n';

let back: CacheBackEnd;
let bridge: FakeBridge;
beforeEach(() => {
  back = new CacheBackEnd();
  bridge = new FakeBridge(back.answer).install();
});
const commands = () => bridge.calls.map((c) => c.cmd);

describe("translating a language", () => {
  it("sends the batches in order, saves the merged pack once, and reports progress", async () => {
    const progress: string[] = [];
    const outcome = await translateLanguage("测试语", source, (d, n) => progress.push(`${d}/${n}`));
    expect(outcome).toEqual({ ok: true, translated: 81, total: 81 });
    expect(commands()).toEqual(["list_cached_languages", "ai_translate", "ai_translate", "ai_translate", "save_translation_cache"]);
    expect(bridge.calls[1]!.args).toEqual({ textsJson: JSON.stringify(Object.fromEntries(Object.entries(source).slice(0, 40))), targetLang: "测试语" });
    expect(progress).toEqual(["0/3", "1/3", "2/3", "3/3"]);
    const saved = JSON.parse(back.files.get("测试语")!) as Record<string, string>;
    expect(Object.keys(saved)).toEqual(Object.keys(source));
    expect(saved["area.k80"]).toBe("T:文80");
  });

  it("sends a batch only after the previous reply has been merged", async () => {
    const first = deferred<string>();
    bridge.answer = (c) => (c.cmd === "ai_translate" && back.batch === 0 ? (back.batch++, first.promise) : back.answer(c));
    const running = translateLanguage("x", source, () => undefined);
    await new Promise((r) => setTimeout(r, 0));
    expect(commands()).toEqual(["list_cached_languages", "ai_translate"]);
    first.resolve(JSON.stringify({ "area.k0": "first", extra: "kept" }));
    await running;
    expect(commands().filter((c) => c === "ai_translate")).toHaveLength(3);
    expect(JSON.parse(back.files.get("x")!)).toMatchObject({ "area.k0": "first", extra: "kept", "area.k40": "T:文40" });
  });
});

describe("translatedCount", () => {
  const src = { "a.x": "甲", "a.y": "乙", "b.z": "丙" };
  it.each([
    ["every text", { "a.x": "A", "a.y": "B", "b.z": "C" }, 3],
    ["a missing key", { "a.x": "A", "b.z": "C" }, 2],
    ["a value that is no text", { "a.x": "A", "a.y": 7, "b.z": null }, 1],
    ["keys the source lacks", JSON.parse('{"a.x": "A", "c.w": "D", "a": "E", "__proto__": "F"}'), 1],
    ["an empty text still replaces", { "a.x": "" }, 1],
    ["nothing", {}, 0],
  ])("%s", (_name, pack, n) => {
    expect(translatedCount(src, pack as Record<string, unknown>)).toBe(n);
  });
});

describe("a failed re-translation loses nothing", () => {
  it("cached before, batch 2 fails: the kept text is saved back byte for byte", async () => {
    back.files.set("测试语", PREVIOUS);
    back.failBatch = 2;
    const outcome = await translateLanguage("测试语", source, () => undefined);
    expect(outcome).toEqual({ ok: false, error: "AI 服务暂时不可用 (500 Internal Server Error)", restoreError: null });
    expect(back.files.get("测试语")).toBe(PREVIOUS);
    expect(commands()).toEqual(["list_cached_languages", "get_cached_translation", "ai_translate", "ai_translate", "save_translation_cache"]);
  });

  it("not cached, batch 2 fails: the fragment batch 1 wrote is deleted", async () => {
    back.failBatch = 2;
    const outcome = await translateLanguage("新语", source, () => undefined);
    expect(outcome.ok).toBe(false);
    expect(back.files.has("新语")).toBe(false);
    expect(commands().at(-1)).toBe("delete_language_cache");
  });

  it("not cached, batch 1 fails: nothing was written, nothing is deleted", async () => {
    back.failBatch = 1;
    const outcome = await translateLanguage("新语", source, () => undefined);
    expect(outcome).toEqual({ ok: false, error: "AI 服务暂时不可用 (500 Internal Server Error)", restoreError: null });
    expect(commands()).toEqual(["list_cached_languages", "ai_translate"]);
  });

  it("every batch fine but the final save fails: restored, and the save's error shown", async () => {
    back.files.set("测试语", PREVIOUS);
    back.failSaves = 1;
    const outcome = await translateLanguage("测试语", source, () => undefined);
    expect(outcome).toEqual({ ok: false, error: "写入完整翻译缓存失败: disk full", restoreError: null });
    expect(back.files.get("测试语")).toBe(PREVIOUS);
  });

  it("a failed restore is shown beside the error", async () => {
    back.files.set("测试语", PREVIOUS);
    back.failBatch = 3;
    back.failSaves = 1;
    const outcome = await translateLanguage("测试语", source, () => undefined);
    expect(outcome).toEqual({
      ok: false,
      error: "AI 服务暂时不可用 (500 Internal Server Error)",
      restoreError: "写入完整翻译缓存失败: disk full",
    });
  });

  it("a pack that cannot be read first stops before any batch", async () => {
    back.files.set("坏", "x");
    bridge.answer = (c) => (c.cmd === "get_cached_translation" ? Promise.reject("读取翻译缓存失败: invalid UTF-8") : back.answer(c));
    const outcome = await translateLanguage("坏", source, () => undefined);
    expect(outcome).toEqual({ ok: false, error: "读取翻译缓存失败: invalid UTF-8", restoreError: null });
    expect(commands()).toEqual(["list_cached_languages", "get_cached_translation"]);
  });
});
