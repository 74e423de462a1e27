import { describe, expect, it } from "vitest";
import { deleteBlock } from "../../src/creator/blocks";
import { updateById } from "../../src/creator/lists";
import { cardProblem, serializeCard } from "../../src/creator/serialize";
import { CARD_SHAPES, type RpCard } from "../../src/records/records.gen";
import { fixtureCard } from "../support/cards";

describe("serializeCard", () => {
  it("round-trips a loaded card with equal values", () => {
    const card = fixtureCard();
    expect(cardProblem(card)).toBeNull();
    expect(JSON.parse(serializeCard(card))).toEqual(card);
  });

  it("writes what JSON.stringify writes, and again after an edit that made new objects", () => {
    const card = fixtureCard();
    expect(serializeCard(card)).toBe(JSON.stringify(card));
    const edited: RpCard = {
      ...card,
      characters: updateById(card.characters, "characterId", "c-2", (c) => ({ ...c, name: "阿岚·改" })),
      basePrompt: { blocks: deleteBlock(card.basePrompt.blocks, "b-a") },
    };
    expect(serializeCard(edited)).toBe(JSON.stringify(edited));
    expect(serializeCard(card)).toBe(JSON.stringify(card));
  });

  it("leaves coverImage out when the cover was removed, and keeps the card as it was", () => {
    const card = { ...fixtureCard(), coverImage: "" };
    const sent = JSON.parse(serializeCard(card)) as Record<string, unknown>;
    expect(Object.keys(sent)).not.toContain("coverImage");
    expect(card.coverImage).toBe("");
  });

  it("accepts a card holding none of the optional keys", () => {
    const card = fixtureCard() as Partial<RpCard>;
    delete card.customVariables;
    delete card.coverImage;
    for (const c of card.characters!) {
      delete c.portrait;
      delete c.multiAnglePortraits;
    }
    for (const m of card.outputFormat!.modules) delete m.showInSidebar;
    expect(cardProblem(card)).toBeNull();
  });
});

describe("cardProblem", () => {
  const planted: [string, (c: RpCard) => void, string][] = [
    ["a fractional count", (c) => (c.memorySystem.stm.maxLength = 2.5), "memorySystem.stm.maxLength is the number 2.5, not a u32"],
    ["a negative count", (c) => (c.worldBooks[1]!.priority = -1), "worldBooks[1].priority is the number -1, not a u32"],
    ["a count beyond u32", (c) => (c.settings.contextHistoryRounds = 4294967296), "settings.contextHistoryRounds is the number 4294967296, not a u32"],
    ["NaN", (c) => (c.basePrompt.blocks[0]!.order = NaN), "basePrompt.blocks[0].order is the number NaN, not a u32"],
    ["a null text", (c) => ((c.characters[0] as unknown as Record<string, unknown>).name = null), "characters[0].name is null, not a text"],
    ["a null optional text", (c) => ((c as unknown as Record<string, unknown>).coverImage = null), "coverImage is null, not a text"],
    [
      "an undefined key",
      (c) => ((c.customUi as unknown as Record<string, unknown>).customJs = undefined),
      "customUi.customJs is a value of type undefined, not a text",
    ],
    ["a missing required key", (c) => delete (c as Partial<RpCard>).recentDialogueSummary, "recentDialogueSummary is missing"],
    ["a number in a text list", (c) => ((c.outputFormat.order as unknown[])[1] = 7), "outputFormat.order[1] is the number 7, not a text"],
    [
      "a string for a boolean",
      (c) => ((c.playerCustomFields[0] as unknown as Record<string, unknown>).required = "true"),
      "playerCustomFields[0].required is a value of type string, not a boolean",
    ],
  ];
  it.each(planted)("catches %s before sending", (_, plant, problem) => {
    const card = fixtureCard();
    plant(card);
    expect(cardProblem(card)).toBe(problem);
  });

  it("never names a text's content", () => {
    const card = fixtureCard();
    (card as unknown as Record<string, unknown>).cardName = ["秘密"];
    expect(cardProblem(card)).toBe("cardName is a list, not a text");
  });
});

describe("cardProblem follows the back end's generated card shape", () => {
  type Name = keyof typeof CARD_SHAPES;
  type Kind = "text" | "bool" | "u32" | { readonly list: Kind } | { readonly record: Name };
  // One place of each record in the fixture: its path and the object there.
  function places(value: unknown, name: Name, path: string, found: Map<Name, [string, Record<string, unknown>]>): void {
    if (!found.has(name)) found.set(name, [path, value as Record<string, unknown>]);
    for (const [key, slot] of Object.entries(CARD_SHAPES[name]) as [string, { kind: Kind }][]) {
      const at = path ? `${path}.${key}` : key;
      const inner = (value as Record<string, unknown>)[key];
      let kind = slot.kind;
      let target = inner;
      let where = at;
      while (typeof kind === "object" && "list" in kind) {
        if (!Array.isArray(target) || target.length === 0) return;
        [kind, target, where] = [kind.list, target[0], `${where}[0]`];
      }
      if (typeof kind === "object") places(target, kind.record, where, found);
    }
  }
  const found = new Map<Name, [string, Record<string, unknown>]>();
  places(fixtureCard(), "RpCard", "", found);
  const cases = [...found].flatMap(([name, [path]]) =>
    Object.entries(CARD_SHAPES[name])
      .filter(([, slot]) => !("optional" in slot))
      .map(([key]) => [name, path, key] as const),
  );

  it("reaches every record of the card in the fixture", () => {
    expect([...found.keys()].sort()).toEqual(Object.keys(CARD_SHAPES).sort());
  });

  it.each(cases)("%s: a card without %s.%s is refused", (name, path, key) => {
    const card = fixtureCard();
    const copy = new Map<Name, [string, Record<string, unknown>]>();
    places(card, "RpCard", "", copy);
    delete copy.get(name)![1][key];
    expect(cardProblem(card)).toBe(`${path ? `${path}.` : ""}${key} is missing`);
  });
});
