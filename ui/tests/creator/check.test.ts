import { describe, expect, it } from "vitest";
import { cardCheck, type CheckRow } from "../../src/creator/check";
import { playerDataKeys } from "../../src/creator/playerData";
import type { RpCard } from "../../src/records/records.gen";
import { fixtureCard } from "../support/cards";

function clean(): RpCard {
  const card = fixtureCard();
  card.characters[1]!.personality = "急躁";
  return card;
}

describe("playerDataKeys", () => {
  it("are the fields' names, each once, in list order, without blank ones", () => {
    const field = (fieldName: string) => ({ fieldId: fieldName, fieldName, fieldType: "text", defaultValue: "", required: false });
    expect(playerDataKeys([field("姓名"), field(" "), field("年龄"), field("姓名")])).toEqual(["姓名", "年龄"]);
    expect(playerDataKeys([])).toEqual([]);
  });
});

describe("cardCheck", () => {
  it("finds nothing in a complete card", () => {
    expect(cardCheck(clean())).toEqual([]);
  });

  const cases: [string, (c: RpCard) => void, CheckRow[]][] = [
    ["a blank card name", (c) => (c.cardName = " \u3000"), [{ level: "error", text: "卡片名称为空，无法保存" }]],
    ["no characters", (c) => (c.characters = []), [{ level: "error", text: "卡片没有角色，至少需要一个角色" }]],
    ["a blank name", (c) => (c.characters[1]!.name = "  "), [{ level: "warning", text: "第 2 个角色的名称为空" }]],
    ["a blank personality", (c) => (c.characters[0]!.personality = ""), [{ level: "info", text: "\u2068林雾\u2069未填写性格" }]],
    [
      "blocks with only blank content",
      (c) => c.basePrompt.blocks.forEach((b) => (b.content = " \n")),
      [{ level: "warning", text: "基础提示词为空，AI 将缺乏核心行为指引" }],
    ],
    ["no blocks", (c) => (c.basePrompt.blocks = []), [{ level: "warning", text: "基础提示词为空，AI 将缺乏核心行为指引" }]],
    [
      "no modules (order not reported as well)",
      (c) => (c.outputFormat = { modules: [], order: [] }),
      [{ level: "warning", text: "未配置输出格式模块，AI 回复将缺乏结构化约束" }],
    ],
    ["an empty order", (c) => (c.outputFormat.order = []), [{ level: "warning", text: "输出格式模块未排序，AI 可能无法按预期顺序输出" }]],
    [
      "a zero short-term length",
      (c) => (c.memorySystem.stm.maxLength = 0),
      [{ level: "warning", text: "记忆设置“短期记忆每条最大字数”为 0，记忆系统将无法正常工作" }],
    ],
    ["a zero cycle", (c) => (c.memorySystem.consolidationCycle = 0), [{ level: "warning", text: "记忆设置“固化周期”为 0，记忆系统将无法正常工作" }]],
    [
      "memory off (zeros then unreported)",
      (c) => ((c.memorySystem.enabled = false), (c.memorySystem.stm.maxCount = 0)),
      [{ level: "info", text: "记忆系统已关闭，对话不会加载长期和短期记忆" }],
    ],
    ["an entry without trigger", (c) => (c.worldBooks[0]!.keywords = []), [{ level: "warning", text: "世界书第 1 条既没有关键词也未启用正则，永远不会触发" }]],
    ["an entry with blank content", (c) => (c.worldBooks[0]!.content = " "), [{ level: "warning", text: "世界书第 1 条的内容为空" }]],
    ["a disabled entry is not checked", (c) => ((c.worldBooks[1]!.content = ""), (c.worldBooks[1]!.regexEnabled = false)), []],
    ["a regex entry needs no keywords", (c) => ((c.worldBooks[0]!.keywords = []), (c.worldBooks[0]!.regexEnabled = true)), []],
    [
      "an intro page without player fields",
      (c) => ((c.customUi.detailedIntroHtml = "<button>开始</button>"), (c.playerCustomFields = [])),
      [{ level: "warning", text: "卡片有介绍页却没有玩家字段：介绍页发送的 playerData 不会进入提示词" }],
    ],
    ["an intro page with player fields", (c) => (c.customUi.detailedIntroHtml = "<button>开始</button>"), []],
    ["a blank intro page is none", (c) => ((c.customUi.detailedIntroHtml = " \n "), (c.playerCustomFields = [])), []],
  ];
  it.each(cases)("reports %s", (_, plant, rows) => {
    const card = clean();
    plant(card);
    expect(cardCheck(card)).toEqual(rows);
  });
});
