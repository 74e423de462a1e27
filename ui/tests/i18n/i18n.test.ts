import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, formatLocale, t, type Pack } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { flatten } from "../../src/i18n/flatten";
import { zhCN } from "../../src/i18n/zh-CN";

const keys = (pack: Pack) => Object.keys(flatten(pack));

afterEach(() => applyLanguage("zh-CN", zhCN));

describe("t", () => {
  it("looks up the current pack and fills parameters", () => {
    applyLanguage("en-US", enUS);
    expect(t("cards.characters", { count: 3 })).toBe("3 characters");
    expect(t("cards.noMatch", { query: "林" })).toBe('No card name contains "林".');
  });

  it("falls back to zh-CN for a key the pack lacks", () => {
    const partial = { ...enUS, cards: { title: "Cards only" } } as unknown as Pack;
    applyLanguage("xx", partial);
    expect(t("cards.title")).toBe("Cards only");
    expect(t("cards.new")).toBe("新建卡片");
  });

  it("leaves unknown placeholders as written", () => {
    expect(t("cards.characters", {})).toBe("{count} 个角色");
  });
});

describe("shipped packs", () => {
  it("have the same keys, none holding '.'", () => {
    const zh = keys(zhCN);
    expect(keys(enUS)).toEqual(zh);
    const names = (node: unknown): string[] =>
      Object.entries(node as Record<string, unknown>).flatMap(([k, v]) => (typeof v === "string" ? [k] : [k, ...names(v)]));
    expect(names(zhCN).filter((k) => k.includes("."))).toEqual([]);
  });
});

describe("formatLocale", () => {
  it.each([
    ["zh-CN", "zh-CN"],
    ["en-US", "en-US"],
    ["en-us", "en-US"],
    ["测试语", "zh-CN"],
    ["日本語", "zh-CN"],
    ["", "zh-CN"],
    ["a b", "zh-CN"],
  ])("%j formats as %j, which Intl takes", (code, locale) => {
    expect(formatLocale(code)).toBe(locale);
    expect(() => new Intl.DateTimeFormat(formatLocale(code)).format(0)).not.toThrow();
  });
});
