import { describe, expect, it } from "vitest";
import { answersFromPlayerData, initialAnswers, missingRequired, startGameData, startKind } from "../../src/play/newGame";
import type { PlayerCustomField } from "../../src/records/card";
import { card } from "../support/cards";

const field = (fieldName: string, required: boolean, defaultValue = ""): PlayerCustomField => ({
  fieldId: fieldName,
  fieldName,
  fieldType: "text",
  defaultValue,
  required,
});

describe("player form", () => {
  const fields = [field("姓名", true), field("年龄", false), field("姓名", false, "ignored"), field("出身", true, "北境")];

  it.each([
    ["blank", { 姓名: "", 出身: "北境" }, [0]],
    ["spaces only", { 姓名: " \n\t", 出身: "北境" }, [0]],
    ["a shared name answered once satisfies both", { 姓名: "林", 出身: "北境" }, []],
    ["the default counts as an answer", initialAnswers(fields), [0]],
    ["a cleared default", { 姓名: "林", 出身: "" }, [3]],
  ])("%s", (_name, answers, missing) => {
    expect(missingRequired(fields, answers)).toEqual(missing);
  });

  it("starts from each name's first default", () => {
    expect(initialAnswers(fields)).toEqual({ 姓名: "", 年龄: "", 出身: "北境" });
  });

  it("picks the intro page, the form or nothing", () => {
    expect(startKind(card({ customUi: { detailedIntroHtml: " \n ", customCss: "", customJs: "" } }))).toBe("none");
    expect(startKind(card({ playerCustomFields: fields }))).toBe("form");
    expect(startKind(card({ playerCustomFields: fields, customUi: { detailedIntroHtml: "<p>hi</p>", customCss: "", customJs: "" } }))).toBe("intro");
  });
});

describe("startGame", () => {
  it.each([
    ["accepted", { action: "startGame", playerData: { 姓名: "林" } }, true, { 姓名: "林" }],
    ["nothing pending", { action: "startGame", playerData: { 姓名: "林" } }, false, null],
    ["playerData missing", { action: "startGame" }, true, {}],
    ["playerData a string", { action: "startGame", playerData: "林" }, true, {}],
    ["playerData a list", { action: "startGame", playerData: ["林"] }, true, {}],
    ["another action", { action: "start" }, true, null],
    ["not an object", "startGame", true, null],
    ["null", null, true, null],
  ])("%s", (_name, data, pending, want) => {
    expect(startGameData(data, pending)).toEqual(want);
  });

  it("keeps answers to fields only, as text; null and undefined are no answer", () => {
    const c = card({ playerCustomFields: [field("姓名", true), field("年龄", false), field("出身", false), field("目标", false)] });
    expect(answersFromPlayerData(c, { 姓名: "林", 年龄: 17, 出身: null, 目标: undefined, 身高: "1.8" })).toEqual({ 姓名: "林", 年龄: "17" });
  });
});
