import { describe, expect, it } from "vitest";
import { reviewMessages, reviewSummary } from "../../src/creator/review";
import { fixtureCard } from "../support/cards";

describe("review summary", () => {
  it("lays the fixture card out exactly", () => {
    expect(reviewSummary(fixtureCard())).toBe(
      [
        "卡片名称：雾港夜话",
        "",
        "【基础提示词】",
        "## 世界观",
        "港口终年起雾。",
        "## 文风",
        "克制，留白。",
        "",
        "【输出模块】",
        "- 正文叙述（最大0字）：无模板",
        "- 状态栏（最大120字，默认折叠）：时间与地点",
        "",
        "【角色】",
        "- 林雾",
        "  性格：冷静",
        "  外貌：灰色长外套",
        "  关系：旧友",
        "- 阿岚",
        "  性格：（无）",
        "  外貌：（无）",
        "  关系：（无）",
        "",
        "【记忆设置】",
        "启用：是",
        "短期记忆：最多 5 条，每条 200 字",
        "长期记忆：每条 500 字",
        "固化周期：每 5 条短期记忆",
        "",
        "【世界书】",
        "- 关键词：雾港、灯塔",
        "  内容：灯塔已熄灭十年。",
      ].join("\n"),
    );
  });

  it("marks empty parts", () => {
    const card = fixtureCard();
    card.basePrompt.blocks = [];
    card.worldBooks = [];
    expect(reviewSummary(card)).toContain("【基础提示词】\n（无）\n\n");
    expect(reviewSummary(card).endsWith("【世界书】\n（无）")).toBe(true);
  });

  it("is sent after the instruction", () => {
    const messages = reviewMessages(fixtureCard());
    expect(messages.map((m) => m.role)).toEqual(["system", "user"]);
    expect(messages[1]!.content).toBe(reviewSummary(fixtureCard()));
  });
});
