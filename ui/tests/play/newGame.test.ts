import { describe, expect, it } from "vitest";
import { answersFromPlayerData, initialAnswers, missingRequired, newGameDialog, startGameData, startKind } from "../../src/play/newGame";
import { snapshotJson } from "../../src/play/files";
import { buildSystemText } from "../../src/play/prompt";
import { renderTemplate } from "../../src/play/template";
import type { PlayerCustomField } from "../../src/records/records.gen";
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
    expect(missingRequired(fields, answers instanceof Map ? answers : new Map(Object.entries(answers)))).toEqual(missing);
  });

  it("starts from each name's first default", () => {
    expect(Object.fromEntries(initialAnswers(fields))).toEqual({ 姓名: "", 年龄: "", 出身: "北境" });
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
    expect(Object.fromEntries(answersFromPlayerData(c, { 姓名: "林", 年龄: 17, 出身: null, 目标: undefined, 身高: "1.8" }))).toEqual({
      姓名: "林",
      年龄: "17",
    });
  });
});

describe("a field named like a property every object has", () => {
  const names = ["__proto__", "constructor", "toString", "hasOwnProperty", "valueOf"];
  const playerData = (name: string, value: string) => JSON.parse(`{${JSON.stringify(name)}:${JSON.stringify(value)}}`) as Record<string, unknown>;

  it.each(names)("%s: default kept, required check right, intro answer taken, prompt line and snapshot present", (name) => {
    const c = card({ playerCustomFields: [field(name, true, "默认"), field("姓名", true)] });
    const initial = initialAnswers(c.playerCustomFields);
    expect(initial.get(name)).toBe("默认");
    expect(missingRequired(c.playerCustomFields, initial)).toEqual([1]);
    expect(missingRequired(c.playerCustomFields, new Map([["姓名", "林"]]))).toEqual([0]);

    const answers = answersFromPlayerData(c, playerData(name, "值"));
    expect([...answers]).toEqual([[name, "值"]]);
    expect([...answersFromPlayerData(c, {})]).toEqual([]);

    const system = buildSystemText({ card: c, answers, memories: { cm: [], ltm: [], stm: [] }, worldBook: [] });
    expect(system).toContain(`【主角信息】\n${name}：值`);
    expect(renderTemplate(`{{主角_${name}}}`, c, answers)).toBe("值");
    expect(renderTemplate(`{{主角_${name}}}`, c, new Map())).toBe("");

    const stored = JSON.parse(snapshotJson({ cardId: c.cardId, cardName: c.cardName, messages: [], memories: { stm: [], ltm: [], cm: [] }, answers }));
    expect(Object.getOwnPropertyNames(stored.playerData)).toEqual([name]);
    expect(stored.playerData[name]).toBe("值");
  });
});

describe("the new-game dialog", () => {
  const memories = (stm: number, ltm: number, cm: number) => ({
    stm: Array.from({ length: stm }, (_, i) => ({ id: `s${i}`, cardId: "c", content: "", sourceModuleId: "", createdAt: "", order: i })),
    ltm: Array.from({ length: ltm }, (_, i) => ({ id: `l${i}`, cardId: "c", content: "", consolidatedFrom: [], createdAt: "" })),
    cm: Array.from({ length: cm }, (_, i) => ({ id: `c${i}`, cardId: "c", content: "", promotedFrom: "", promotedAt: "" })),
  });
  it.each([
    ["nothing to delete: the card's own strategy", "full", 0, [0, 0, 0], "full", "full", false],
    ["nothing to delete, keeping long-term", "keepLongTerm", 0, [0, 0, 0], "keepLongTerm", "keepLongTerm", false],
    ["long-term memories that a full reset deletes", "full", 0, [0, 1, 0], "full", null, false],
    ["core memories that keeping long-term keeps", "keepLongTerm", 0, [0, 0, 2], "keepLongTerm", "keepLongTerm", false],
    ["short-term memories go either way", "keepLongTerm", 0, [1, 0, 0], "keepLongTerm", null, false],
    ["a history goes either way, and is named", "keepLongTerm", 4, [0, 0, 0], "keepLongTerm", null, true],
    ["a strategy of another name marks nothing", "Full", 0, [0, 0, 0], null, null, false],
  ] as const)("%s", (_name, strategy, history, [stm, ltm, cm], own, focus, mentionsHistory) => {
    const c = card({ settings: { ...card().settings, newGameResetStrategy: strategy } });
    expect(newGameDialog(c, history, memories(stm, ltm, cm))).toEqual({ own, focus, mentionsHistory });
  });
});
