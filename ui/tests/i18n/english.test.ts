import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyLanguage, choosePlurals, t, type TextKey } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { flatten } from "../../src/i18n/flatten";
import { zhCN } from "../../src/i18n/zh-CN";

const english = flatten(enUS) as Record<string, string>;
const placeholders = (text: string) => [...text.matchAll(/\{(\w+)[},]/g)].map((m) => m[1]).sort();

describe("plural choices", () => {
  const cards = "{count, plural, =0 {no cards} one {# card} other {# cards}}";
  it.each<[string, string, Record<string, string | number>, string, string]>([
    ["one in English", cards, { count: 1 }, "en-US", "1 card"],
    ["other in English", cards, { count: 2 }, "en-US", "2 cards"],
    ["an exact match first", cards, { count: 0 }, "en-US", "no cards"],
    ["the category Russian gives 3 (few), missing here: other", cards, { count: 3 }, "ru", "3 cards"],
    ["Chinese knows only other", "{n, plural, one {# 张} other {共 # 张}}", { n: 1 }, "zh-CN", "共 1 张"],
    ["text around and two choices", "{a, plural, one {# a} other {# as}} and {b, plural, one {# b} other {# bs}}.", { a: 1, b: 5 }, "en-US", "1 a and 5 bs."],
    ["a parameter that is no number: as written", cards, { count: "3" }, "en-US", cards],
    ["no parameters: as written", cards, {}, "en-US", cards],
  ])("%s", (_, text, params, locale, shown) => {
    expect(choosePlurals(text, params, locale)).toBe(shown);
  });
});

describe("the English pack", () => {
  beforeEach(() => applyLanguage("en-US", enUS));
  afterEach(() => applyLanguage("zh-CN", zhCN));

  it.each<[TextKey, Record<string, number>, string]>([
    ["cards.characters", { count: 1 }, "1 character"],
    ["cards.characters", { count: 0 }, "0 characters"],
    ["assets.count", { count: 1 }, "1 asset"],
    ["play.messageCount", { count: 1 }, "1 message"],
    ["play.messageCount", { count: 12 }, "12 messages"],
    ["settings.language.coverage", { translated: 1, total: 1 }, "1 of 1 text translated"],
    ["settings.language.missing", { missing: 1 }, "1 text has no translation and stays in Chinese."],
    ["settings.language.missing", { missing: 2 }, "2 texts have no translation and stay in Chinese."],
    ["creatorReview.summary.maxWords", { n: 1 }, "at most 1 word"],
  ])("%s with %j says %j", (key, params, shown) => {
    expect(t(key, params)).toBe(shown);
  });

  it("shows the built-in presets' titles in English", () => {
    expect([t("settings.presets.builtInTitles.innerVoice"), t("settings.presets.builtInTitles.statusBar")]).toEqual(["Inner voice", "Status bar"]);
  });

  it("uses ASCII punctuation and each Chinese text's placeholders, in every text", () => {
    const chinese = flatten(zhCN) as Record<string, string>;
    const entries = Object.entries(english);
    expect(entries.length).toBeGreaterThan(400);
    expect(entries.filter(([, text]) => /[：，。；！？（）、“”]/.test(text))).toEqual([]);
    expect(entries.filter(([key, text]) => placeholders(text).join() !== placeholders(chinese[key]!).join())).toEqual([]);
  });
});
