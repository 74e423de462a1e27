import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";
import { checkLanguageCode, codeRefusalText } from "../../src/languages/code";

afterEach(() => applyLanguage("zh-CN", zhCN));

describe("language code", () => {
  it.each([
    ["", { ok: false, reason: "empty" }],
    [" \t", { ok: false, reason: "empty" }],
    ["pt.BR", { ok: false, reason: "path" }],
    ["a/b", { ok: false, reason: "path" }],
    ["a\\b", { ok: false, reason: "path" }],
    ["zh-CN", { ok: false, reason: "builtIn" }],
    [" en-US ", { ok: false, reason: "builtIn" }],
    ["日本語", { ok: true, code: "日本語" }],
    ["  测试语 ", { ok: true, code: "测试语" }],
    ["zh-cn", { ok: true, code: "zh-cn" }],
    ["constructor", { ok: true, code: "constructor" }],
  ])("%j", (typed, expected) => {
    expect(checkLanguageCode(typed)).toEqual(expected);
  });
});

describe("a refused code's text", () => {
  it.each([
    ["zh-CN", zhCN, "path", "语言代码不能包含路径分隔符或点号"],
    ["zh-CN", zhCN, "builtIn", "“en-US”是内置语言，无需翻译。"],
    ["en-US", enUS, "path", 'A language name cannot contain "/", "\\" or ".".'],
    ["en-US", enUS, "empty", "Enter a language name or code."],
  ] as const)("in %s, for %s", (code, pack, reason, text) => {
    applyLanguage(code, pack);
    expect(codeRefusalText(reason, " en-US ")).toBe(text);
  });
});
