import { describe, expect, it } from "vitest";
import { checkLanguageCode, PATH_CODE_TEXT } from "../../src/languages/code";

describe("language code", () => {
  it.each([
    ["", { ok: false, reason: "empty" }],
    [" \t", { ok: false, reason: "empty" }],
    ["pt.BR", { ok: false, reason: "path", text: PATH_CODE_TEXT }],
    ["a/b", { ok: false, reason: "path", text: PATH_CODE_TEXT }],
    ["a\\b", { ok: false, reason: "path", text: PATH_CODE_TEXT }],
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
