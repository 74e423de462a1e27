import { describe, expect, it } from "vitest";
import { buildRequest, buildSystemText, historyWindow, openingInput, OPENING_REQUEST, systemSections, type SystemInput } from "../../src/play/prompt";
import { regenerateBasis } from "../../src/play/history";
import { renderTemplate } from "../../src/play/template";
import { card, entry, message, module } from "../support/cards";

const full = card({
  basePrompt: {
    blocks: [
      { blockId: "b-world", blockName: "世界观", content: "港口城市{{自定义_天气}}", order: 1 },
      { blockId: "b-tone", blockName: "基调", content: "阴郁", order: 0 },
      { blockId: "b-blank", blockName: "空块", content: " \n ", order: 0 },
    ],
  },
  characters: [
    { characterId: "c1", name: "林", personality: "冷静", appearance: "", initialRelationship: "旧友", avatar: "" },
    { characterId: "c2", name: "白", personality: "🌊".repeat(60), appearance: "x", initialRelationship: "", avatar: "" },
    { characterId: "c3", name: "黑", personality: "", appearance: "", initialRelationship: "", avatar: "" },
  ],
  playerCustomFields: [
    { fieldId: "f1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true },
    { fieldId: "f2", fieldName: "年龄", fieldType: "number", defaultValue: "", required: false },
    { fieldId: "f3", fieldName: "姓名", fieldType: "text", defaultValue: "", required: false },
  ],
  outputFormat: {
    modules: [module("narrative", "正文", { contentTemplate: "写{{角色_姓名}}的行动" }), module("status", "状态")],
    order: ["narrative", "ghost", "status"],
  },
  customVariables: [{ id: "v1", name: "天气", description: "" }],
});

const input: SystemInput = {
  card: full,
  answers: new Map([
    ["姓名", "阿九"],
    ["年龄", "  "],
  ]),
  memories: { cm: ["他曾救过林"], ltm: ["l1", "l2"], stm: ["s1"] },
  worldBook: [entry({ content: "宵禁，{{主角_姓名}}知道" }), entry({ content: "潮汐" })],
};

const GOLDEN = `你的回复必须严格按照以下模块结构格式输出：

【正文开始】
（写林的行动）
【正文结束】

【状态开始】
（状态内容）
【状态结束】

注意：每个模块必须包含开始和结束标记，不得遗漏任何模块。

【禁止事项】
- 禁止替主角说话、行动或做出决定。
- 禁止跳出角色，或提及自己是 AI。
- 禁止在模块标记之外输出任何内容。

【核心记忆】
他曾救过林

【基调】
阴郁

【世界观】
港口城市

【角色信息】
姓名：林
性格：冷静
与主角的关系：旧友

【其他角色】
- 白：${"🌊".repeat(50)}
- 黑：无描述

【主角信息】
姓名：阿九

【世界书规则】
宵禁，阿九知道
潮汐

【长期记忆】
- l1
- l2

【短期记忆】
- s1`;

describe("system text", () => {
  it("puts every section in order, joined by one empty line", () => {
    expect(buildSystemText(input)).toBe(GOLDEN);
    expect(systemSections(input).map((s) => s.blockId ?? s.kind)).toEqual([
      "format",
      "rules",
      "core",
      "b-tone",
      "b-world",
      "characters",
      "player",
      "worldBook",
      "ltm",
      "stm",
    ]);
  });

  it("with memory off keeps the core memories and drops the long- and short-term ones", () => {
    const off = { ...input, card: { ...full, memorySystem: { ...full.memorySystem, enabled: false } } };
    expect(systemSections(off).map((s) => s.kind)).toEqual(["format", "rules", "core", "block", "block", "characters", "player", "worldBook"]);
  });

  it("leaves out empty tiers, a card without characters and unanswered fields with no stray empty line", () => {
    const bare: SystemInput = { card: card(), answers: new Map(), memories: { cm: [], ltm: [], stm: [] }, worldBook: [] };
    expect(buildSystemText(bare)).toBe(
      "你的回复必须严格按照以下模块结构格式输出：\n\n【正文叙述开始】\n（正文叙述内容）\n【正文叙述结束】\n\n" +
        "注意：每个模块必须包含开始和结束标记，不得遗漏任何模块。\n\n【禁止事项】\n- 禁止替主角说话、行动或做出决定。\n" +
        "- 禁止跳出角色，或提及自己是 AI。\n- 禁止在模块标记之外输出任何内容。",
    );
  });

  it("asks for a module listed twice twice, and not for one missing from the order", () => {
    const c = card({ outputFormat: { modules: [module("a", "甲"), module("b", "乙")], order: ["a", "a"] } });
    const text = buildSystemText({ card: c, answers: new Map(), memories: { cm: [], ltm: [], stm: [] }, worldBook: [] });
    expect(text.split("【甲开始】").length - 1).toBe(2);
    expect(text).not.toContain("乙");
  });
});

describe("template", () => {
  const c = card({
    playerCustomFields: [{ fieldId: "f", fieldName: "姓名", fieldType: "text", defaultValue: "", required: false }],
    customVariables: [{ id: "v", name: "天气", description: "" }],
  });
  it.each([
    ["{{角色_姓名}}|{{角色_关系}}", {}, "|"],
    ["{{主角_姓名}}!", { 姓名: "九" }, "九!"],
    ["{{主角_姓名}}!", {}, "!"],
    ["{{主角_身高}}", { 身高: "1" }, "{{主角_身高}}"],
    ["{{自定义_天气}}{{自定义.天气}}", {}, ""],
    ["{{自定义_温度}}", {}, "{{自定义_温度}}"],
    ["{{ 角色_姓名 }}", {}, "{{ 角色_姓名 }}"],
    ["{{主角_姓名}}", { 姓名: "{{角色_姓名}}{{自定义_天气}}" }, "{{角色_姓名}}{{自定义_天气}}"],
  ])("%s with %j gives %s", (text, answers: Record<string, string>, out) => {
    expect(renderTemplate(text, c, new Map(Object.entries(answers)))).toBe(out);
  });

  it("reads the first character", () => {
    const two = card({
      characters: [
        { characterId: "a", name: "林", personality: "p", appearance: "q", initialRelationship: "r", avatar: "" },
        { characterId: "b", name: "白", personality: "", appearance: "", initialRelationship: "", avatar: "" },
      ],
    });
    expect(renderTemplate("{{角色_姓名}}{{角色_性格}}{{角色_外貌}}{{角色_关系}}", two, new Map())).toBe("林pqr");
  });
});

describe("history window", () => {
  const five = ["u1", "a1", "u2", "a2", "u3"].map((c) => message(c.startsWith("u") ? "user" : "assistant", c));
  it.each([
    [0, []],
    [1, ["a2", "u3"]],
    [2, ["a1", "u2", "a2", "u3"]],
    [100, ["u1", "a1", "u2", "a2", "u3"]],
  ])("%i rounds over five messages", (rounds, want) => {
    expect(historyWindow(five, rounds).map((m) => m.content)).toEqual(want);
  });

  it("a request is the system text, the window with stored roles, then the input", () => {
    expect(buildRequest("S", five, 1, "hi")).toEqual([
      { role: "system", content: "S" },
      { role: "assistant", content: "a2" },
      { role: "user", content: "u3" },
      { role: "user", content: "hi" },
    ]);
  });

  it("a regeneration takes the last player message before the newest reply, and what precedes it", () => {
    const h = [message("user", "u1"), message("assistant", "a1"), message("user", "u2"), message("assistant", "a2"), message("user", "dangling")];
    const basis = regenerateBasis(h)!;
    expect(basis.input).toBe("u2");
    expect(basis.before.map((m) => m.content)).toEqual(["u1", "a1"]);
    expect(basis.replaced.content).toBe("a2");
    expect(regenerateBasis([message("assistant", "opening only")])).toBeNull();
    expect(regenerateBasis([message("user", "no reply")])).toBeNull();
  });

  it("the opening input is the trimmed opening message, or the opening request", () => {
    expect(openingInput(card({ openingMessage: "  开始吧 \n" }))).toBe("开始吧");
    expect(openingInput(card({ openingMessage: " \n" }))).toBe(OPENING_REQUEST);
  });
});
