import { describe, expect, it } from "vitest";
import { insertAt, newVariable, variableCatalogue } from "../../src/creator/variables";
import { fixtureCard } from "../support/cards";

describe("custom variables", () => {
  it.each<[string, string, string, { name: string; description: string } | null]>([
    ["texts are trimmed", "  天气 ", " 当前 ", { name: "天气", description: "当前" }],
    ["a blank name is refused", "  ", "x", null],
    ["an empty description is kept empty", "心情", "", { name: "心情", description: "" }],
  ])("%s", (_, name, description, expected) => {
    const v = newVariable("v", name, description);
    expect(v === null ? null : { name: v.name, description: v.description }).toEqual(expected);
  });
});

describe("variable catalogue", () => {
  it("offers the fields, the protagonist facts, the character and the card's variables", () => {
    const card = fixtureCard();
    card.customVariables = [
      { id: "1", name: "天气", description: "当前天气" },
      { id: "2", name: "心情", description: "" },
    ];
    const cats = variableCatalogue(card);
    expect(cats.map((c) => c.id)).toEqual(["fields", "protagonist", "character", "custom"]);
    expect(cats[0]!.items).toEqual([{ token: "{{主角_姓名}}", label: "姓名" }]);
    expect(cats[1]!.items).toHaveLength(12);
    expect(cats[2]!.items.map((i) => i.token)).toEqual(["{{角色_姓名}}", "{{角色_性格}}", "{{角色_外貌}}", "{{角色_关系}}"]);
    expect(cats[3]!.items).toEqual([
      { token: "{{自定义_天气}}", label: "当前天气" },
      { token: "{{自定义_心情}}", label: "心情" },
    ]);
  });

  it("leaves out empty categories", () => {
    const card = { playerCustomFields: [], customVariables: undefined };
    expect(variableCatalogue(card).map((c) => c.id)).toEqual(["protagonist", "character"]);
  });
});

describe("insertAt", () => {
  it.each<[string, string, number, number, string, number]>([
    ["at the caret", "甲乙", 1, 1, "甲X乙", 2],
    ["over a selection", "abcd", 1, 3, "aXd", 2],
    ["a backwards selection", "abcd", 3, 1, "aXd", 2],
    ["at the end", "ab", 2, 2, "abX", 3],
    ["past the end", "ab", 9, 9, "abX", 3],
    ["after an emoji (two UTF-16 units)", "😀b", 2, 2, "😀Xb", 3],
    ["never inside a surrogate pair", "😀b", 1, 1, "😀Xb", 3],
  ])("%s", (_, text, start, end, expected, caret) => {
    expect(insertAt(text, start, end, "X")).toEqual({ text: expected, caret });
  });
});
