import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, t } from "../../src/i18n";
import { flatten } from "../../src/i18n/flatten";
import { zhCN } from "../../src/i18n/zh-CN";
import { cachedLanguages, startTranslation, translation } from "../../src/stores/languages";
import { CacheBackEnd } from "../support/cacheBackEnd";
import { FakeBridge } from "../support/fakeBridge";

afterEach(() => applyLanguage("zh-CN", zhCN));

describe("a translation run", () => {
  it("re-translating the language in use shows the new pack and lists the languages again", async () => {
    const back = new CacheBackEnd();
    back.files.set("测试语", JSON.stringify({ "settings.title": "old" }));
    new FakeBridge(back.answer).install();
    applyLanguage("测试语", zhCN);
    await startTranslation("测试语");
    // The fake model translates every text.
    const texts = Object.keys(flatten(zhCN)).length;
    expect(translation.get()).toEqual({ code: "测试语", running: false, outcome: { ok: true, translated: texts, total: texts } });
    expect(t("settings.title")).toBe(`T:${zhCN.settings.title}`);
    expect(cachedLanguages.get()).toEqual({ state: "ready", value: ["测试语"] });
  });
});
