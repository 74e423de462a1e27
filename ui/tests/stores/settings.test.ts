import { beforeEach, describe, expect, it } from "vitest";
import type { GlobalSettings } from "../../src/records/records.gen";
import { changeModel, newModel } from "../../src/settings/models";
import { currentSettings, loadSettings, settings, settingsJson, updateSettings, writeError } from "../../src/stores/settings";
import { deferred, FakeBridge } from "../support/fakeBridge";
import { storedSettings } from "../support/settings";

let bridge: FakeBridge;
beforeEach(async () => {
  bridge = new FakeBridge((c) => (c.cmd === "get_settings" ? storedSettings : null)).install();
  await loadSettings();
  bridge.calls = [];
});

const sent = () => bridge.calls.filter((c) => c.cmd === "update_settings").map((c) => JSON.parse(c.args.settingsJson as string) as GlobalSettings);

describe("settings writes", () => {
  it("two quick changes go out as two writes in sequence, the second holding both", async () => {
    const first = deferred<null>();
    bridge.answer = () => (bridge.calls.length === 1 ? first.promise : null);
    const a = updateSettings((s) => ({ ...s, theme: "light" }));
    const b = updateSettings((s) => ({ ...s, language: "en-US" }));
    await new Promise((r) => setTimeout(r, 0));
    const inFlight = bridge.calls.length; // the second waits for the first answer
    first.resolve(null);
    await Promise.all([a, b]);
    expect(inFlight).toBe(1);
    expect(sent().map((s) => [s.theme, s.language])).toEqual([
      ["light", "zh-CN"],
      ["light", "en-US"],
    ]);
  });

  it("a failed write rejects with the back end's text; the next change sends the whole record again", async () => {
    bridge.answer = () => Promise.reject("保存设置失败: disk I/O error");
    await expect(updateSettings((s) => ({ ...s, theme: "light" }))).rejects.toThrow("保存设置失败: disk I/O error");
    expect(currentSettings()?.theme).toBe("light");
    expect(writeError.get()).toBe("保存设置失败: disk I/O error");
    expect(bridge.calls.find((c) => c.cmd === "write_log")?.args).toEqual({
      level: "ERROR",
      message: "shown to the user (update_settings): 保存设置失败: disk I/O error",
    });
    bridge.answer = () => null;
    await updateSettings((s) => ({ ...s, performanceMode: true }));
    expect(sent()[1]).toMatchObject({ theme: "light", performanceMode: true });
    expect(writeError.get()).toBeNull();
  });

  it("sends all 18 keys in the back end's order; editing a chat model keeps the image models byte-equal", async () => {
    const planted = { ...storedSettings, models: [newModel("m-1")], imageGenModels: [{ ...imageModel }], defaultImageGenModel: "img-1" };
    bridge.answer = (c) => (c.cmd === "get_settings" ? planted : null);
    await loadSettings();
    await updateSettings((s) => changeModel(s, "m-1", { alias: "快", contextWindowSize: 8192 }));
    const text = bridge.calls.at(-1)!.args.settingsJson as string;
    expect(Object.keys(JSON.parse(text))).toEqual(Object.keys(storedSettings));
    const images = (t: string) => t.slice(t.indexOf('"imageGenModels"'));
    expect(images(text)).toBe(images(settingsJson(planted)));
    expect(images(text)).toBe(`"imageGenModels":[${JSON.stringify(imageModel)}],"defaultImageGenModel":"img-1"}`);
  });
});

describe("settings read", () => {
  it("keeps a failed read's text for the screen, logs it with its command, and a retry replaces it", async () => {
    bridge.answer = (c) => {
      if (c.cmd === "get_settings") throw new Error("读取设置失败: disk I/O error");
      return null;
    };
    await expect(loadSettings()).rejects.toThrow();
    expect(settings.get()).toEqual({ state: "error", message: "读取设置失败: disk I/O error" });
    expect(currentSettings()).toBeNull();
    expect(bridge.calls.find((c) => c.cmd === "write_log")?.args).toEqual({
      level: "ERROR",
      message: "shown to the user (get_settings): 读取设置失败: disk I/O error",
    });
    await expect(updateSettings((s) => s)).rejects.toThrow("settings are not loaded");

    bridge.answer = (c) => (c.cmd === "get_settings" ? storedSettings : null);
    await loadSettings();
    expect(settings.get()).toEqual({ state: "ready", value: storedSettings });
  });
});

const imageModel = {
  modelId: "img-1",
  alias: "draw",
  apiKey: "k",
  apiBaseUrl: "https://example.test",
  modelName: "img",
  inputPricePerMillion: 0,
  outputPricePerMillion: 0,
  contextWindowSize: 0,
  enableAdvancedTokenStats: false,
  provider: "openai",
};
