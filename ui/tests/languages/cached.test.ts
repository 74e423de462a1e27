// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, language, t } from "../../src/i18n";
import { zhCN } from "../../src/i18n/zh-CN";
import { bootLanguage, chooseLanguage, deleteLanguage } from "../../src/languages/cached";
import { currentSettings, loadSettings } from "../../src/stores/settings";
import { FakeBridge, type Call } from "../support/fakeBridge";
import { storedSettings } from "../support/settings";

const PACK = JSON.stringify({ "settings.title": "SETTINGS", "cards.title": 7, "nope.key": "x", "common.nav": "clash" });

let files: Map<string, string>;
let bridge: FakeBridge;
const answer = (c: Call): unknown => {
  const lang = c.args.lang as string;
  switch (c.cmd) {
    case "get_settings":
      return storedSettings;
    case "get_cached_translation":
      return files.has(lang) ? files.get(lang) : Promise.reject(`语言 '${lang}' 的缓存不存在`);
    case "delete_language_cache":
      return files.delete(lang) ? null : Promise.reject(`语言 '${lang}' 的缓存不存在`);
    default:
      return null;
  }
};
const written = () => bridge.calls.filter((c) => c.cmd === "update_settings").map((c) => JSON.parse(c.args.settingsJson as string).language);

beforeEach(async () => {
  files = new Map([["测试语", PACK]]);
  bridge = new FakeBridge(answer).install();
  await loadSettings();
  bridge.calls = [];
});
afterEach(() => applyLanguage("zh-CN", zhCN));

describe("using a cached language", () => {
  it("lays the pack over zh-CN, shows it, and stores the code", async () => {
    await chooseLanguage("测试语");
    expect(language.get().code).toBe("测试语");
    expect(document.documentElement.lang).toBe("测试语");
    expect(t("settings.title")).toBe("SETTINGS");
    expect(t("cards.title")).toBe(zhCN.cards.title);
    expect(t("common.nav.label")).toBe(zhCN.common.nav.label);
    await Promise.resolve();
    expect(currentSettings()!.language).toBe("测试语");
    expect(written()).toEqual(["测试语"]);
  });

  it.each([
    ["missing", null, "语言 '缺' 的缓存不存在"],
    ["not JSON", "{oops", /^语言“\u2068缺\u2069”的缓存不是有效的 JSON：/],
    ["not an object", "[1,2]", "语言“\u2068缺\u2069”的缓存不是 JSON 对象。"],
  ])("a pack that is %s is refused with a text, and nothing changes", async (_, text, error) => {
    if (text !== null) files.set("缺", text);
    const refused = chooseLanguage("缺");
    await expect(refused).rejects.toThrow(error);
    expect(language.get().code).toBe("zh-CN");
    expect(written()).toEqual([]);
  });

  it("deleting the language in use returns to zh-CN and stores it", async () => {
    await chooseLanguage("测试语");
    await deleteLanguage("测试语");
    expect(language.get().code).toBe("zh-CN");
    expect(document.documentElement.lang).toBe("zh-CN");
    await Promise.resolve();
    expect(currentSettings()!.language).toBe("zh-CN");
    expect(files.has("测试语")).toBe(false);
  });

  it("deleting another language keeps the one in use; a failed delete rejects with the back end's text", async () => {
    applyLanguage("en-US", zhCN);
    await deleteLanguage("测试语");
    expect(language.get().code).toBe("en-US");
    await expect(deleteLanguage("测试语")).rejects.toThrow("语言 '测试语' 的缓存不存在");
  });
});

describe("boot", () => {
  it("loads a stored cached language without writing the settings", async () => {
    await bootLanguage("测试语");
    expect(t("settings.title")).toBe("SETTINGS");
    expect(written()).toEqual([]);
  });

  it("shows zh-CN and logs a warning when the stored language cannot be loaded", async () => {
    await bootLanguage("gone");
    expect(language.get().code).toBe("zh-CN");
    const log = bridge.calls.find((c) => c.cmd === "write_log");
    expect(log?.args.level).toBe("WARN");
    expect(log?.args.message).not.toContain("gone");
  });
});
