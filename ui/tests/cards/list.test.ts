import { describe, expect, it } from "vitest";
import { visibleCards, type CardSort } from "../../src/cards/list";
import type { CardListItem } from "../../src/records/records.gen";

// Newest first, as list_cards answers.
const names = ["张三的冒险", "Alpha", "阿狸", "beta", "巴黎之夜", "alphabet"];
const items: CardListItem[] = names.map((cardName, i) => ({
  cardId: `c${i}`,
  cardName,
  lastSavedAt: `2026-12-${String(20 - i).padStart(2, "0")}T00:00:00+00:00`,
  characterCount: i,
}));

describe("visibleCards", () => {
  it.each<[string, CardSort, string[]]>([
    ["", "recent", names],
    ["  ", "recent", names],
    ["ALPHA", "recent", ["Alpha", "alphabet"]],
    ["巴黎", "recent", ["巴黎之夜"]],
    ["不存在", "recent", []],
    ["", "name", ["阿狸", "巴黎之夜", "张三的冒险", "Alpha", "alphabet", "beta"]],
    ["a", "name", ["Alpha", "alphabet", "beta"]],
  ])("query %j sorted by %s", (query, sort, expected) => {
    expect(visibleCards(items, query, sort).map((c) => c.cardName)).toEqual(expected);
  });

  it("keeps the list's own order for equal names and never changes its input", () => {
    const twins = [items[1]!, { ...items[1]!, cardId: "twin" }];
    expect(visibleCards(twins, "", "name").map((c) => c.cardId)).toEqual(["c1", "twin"]);
    expect(items.map((c) => c.cardName)).toEqual(names);
  });
});
