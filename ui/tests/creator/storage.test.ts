import { beforeEach, describe, expect, it } from "vitest";
import { saveCard } from "../../src/creator/storage";
import { FakeBridge } from "../support/fakeBridge";
import { fixtureCard } from "../support/cards";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = new FakeBridge((c) => (c.cmd === "save_card" ? "/data/cards/x.rp-card.json" : null)).install();
});

describe("saveCard", () => {
  it("sends the serialised card once and answers the path", async () => {
    const card = fixtureCard();
    await expect(saveCard(card)).resolves.toBe("/data/cards/x.rp-card.json");
    const saves = bridge.calls.filter((c) => c.cmd === "save_card");
    expect(saves).toHaveLength(1);
    expect(JSON.parse(saves[0]!.args.cardJson as string)).toEqual(card);
  });

  it("refuses a malformed card: nothing is sent, an ERROR is logged and the fault is shown", async () => {
    const card = fixtureCard();
    card.outputFormat.modules[1]!.maxWords = 2.5;
    await expect(saveCard(card)).rejects.toThrow("卡片数据不完整，未保存：outputFormat.modules[1].maxWords is the number 2.5, not a u32");
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["write_log"]);
    expect(bridge.calls[0]!.args).toEqual({
      level: "ERROR",
      message: "creator: the card was not saved: outputFormat.modules[1].maxWords is the number 2.5, not a u32",
    });
  });

  it.each(["", "   ", "\u3000\n"])("refuses a card whose name is %j: nothing is sent", async (cardName) => {
    await expect(saveCard({ ...fixtureCard(), cardName })).rejects.toThrow("卡片名称不能为空，未保存。");
    expect(bridge.calls).toEqual([]);
  });

  it("rejects with the back end's text unchanged", async () => {
    bridge.answer = () => {
      throw "解析卡片 JSON 失败: missing field `version` at line 1 column 2";
    };
    await expect(saveCard(fixtureCard())).rejects.toMatchObject({
      command: "save_card",
      message: "解析卡片 JSON 失败: missing field `version` at line 1 column 2",
    });
  });
});
