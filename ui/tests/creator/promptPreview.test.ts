import { describe, expect, it } from "vitest";
import { previewAnswers, previewSections } from "../../src/creator/promptPreview";
import type { MemoryLists } from "../../src/records/records.gen";
import { fixtureCard } from "../support/cards";

const lists: MemoryLists = {
  cm: [{ id: "c", cardId: "x", content: "核心一", promotedFrom: "", promotedAt: "" }],
  ltm: [1, 2, 3, 4, 5, 6].map((n) => ({ id: `l${n}`, cardId: "x", content: `长期${n}`, consolidatedFrom: [], createdAt: "" })),
  stm: [],
};

describe("the prompt preview", () => {
  it("answers each field with its default value, or the unset mark; the first field of a name wins", () => {
    const card = fixtureCard();
    card.playerCustomFields = [
      { fieldId: "1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true },
      { fieldId: "2", fieldName: "年龄", fieldType: "number", defaultValue: "17", required: false },
      { fieldId: "3", fieldName: "年龄", fieldType: "text", defaultValue: "99", required: false },
    ];
    expect(Object.fromEntries(previewAnswers(card))).toEqual({ 姓名: "（未设置）", 年龄: "17" });
  });

  it.each([
    ["empty", "", "（未设置）"],
    ["spaces", "   ", "（未设置）"],
    ["a line break and a tab", "\n\t", "（未设置）"],
    ["an ideographic space", "\u3000", "（未设置）"],
    ["text with spaces around it, kept as typed", " 17 ", " 17 "],
  ])("a default that is %s shows as %j in the player section", (_name, defaultValue, shown) => {
    const card = fixtureCard();
    card.playerCustomFields = [{ fieldId: "1", fieldName: "年龄", fieldType: "text", defaultValue, required: false }];
    expect(Object.fromEntries(previewAnswers(card))).toEqual({ 年龄: shown });
    expect(previewSections(card, lists).find((s) => s.kind === "player")?.text).toContain(`年龄：${shown}`);
  });

  it("tags block sections with their blockId, lists every enabled entry with keywords, and selects memories as play", () => {
    const card = fixtureCard();
    card.basePrompt.blocks[0]!.content = "{{主角_姓名}}来到港口。";
    const sections = previewSections(card, lists);
    expect(sections.map((s) => s.kind)).toEqual(["format", "rules", "core", "block", "block", "characters", "player", "worldBook", "ltm"]);
    expect(sections.filter((s) => s.kind === "block").map((s) => s.blockId)).toEqual(["b-b", "b-a"]);
    expect(sections[4]!.text).toBe("【世界观】\n（未设置）来到港口。");
    expect(sections[7]!.text).toBe("【世界书】（预览列出全部启用的条目）\n关键词：雾港、灯塔\n灯塔已熄灭十年。");
    expect(sections[8]!.text).toBe(["【长期记忆】", "- 长期2", "- 长期3", "- 长期4", "- 长期5", "- 长期6"].join("\n"));
  });

  it("puts the world book last when no memory section follows", () => {
    const card = fixtureCard();
    card.memorySystem.enabled = false;
    expect(
      previewSections(card, lists)
        .map((s) => s.kind)
        .slice(-2),
    ).toEqual(["player", "worldBook"]);
  });
});
