import { describe, expect, it } from "vitest";
import { serializeCard } from "../../src/creator/serialize";
import { creatorText, draftsText, KEPT_DRAFT_CHARS, KEPT_DRAFTS, parseCreatorCopy, parseDrafts } from "../../src/keep/texts";
import { card } from "../support/cards";

describe("kept drafts", () => {
  it.each([
    ["nothing typed", [], null],
    ["blank texts are not kept", [["c1", "  \n"]], null],
    [
      "texts by card",
      [
        ["c1", "还没发"],
        ["c2", "second"],
      ],
      { c1: "还没发", c2: "second" },
    ],
    [
      "a card's first text wins",
      [
        ["c1", "a"],
        ["c1", "b"],
      ],
      { c1: "a" },
    ],
    ["a long text is cut", [["c1", "x".repeat(KEPT_DRAFT_CHARS + 5)]], { c1: "x".repeat(KEPT_DRAFT_CHARS) }],
  ] as const)("%s", (_name, drafts, expected) => {
    const text = draftsText(drafts);
    expect(text === null ? null : JSON.parse(text)).toEqual(expected);
  });

  it("keeps at most KEPT_DRAFTS cards", () => {
    const many = Array.from({ length: KEPT_DRAFTS + 3 }, (_, i) => [`c${i}`, "t"] as const);
    expect(Object.keys(JSON.parse(draftsText(many)!))).toHaveLength(KEPT_DRAFTS);
  });

  it("reads back what it wrote", () => {
    expect([
      ...parseDrafts(
        draftsText([
          ["c1", "甲"],
          ["c2", "乙"],
        ])!,
      ),
    ]).toEqual([
      ["c1", "甲"],
      ["c2", "乙"],
    ]);
  });

  it.each([
    ["not JSON", "{"],
    ["a list", '["a"]'],
    ["null", "null"],
    ["texts of the wrong kind", '{"c1": 3, "c2": null, "c3": {"x": 1}, "": "no id", "c4": "  "}'],
  ])("reads nothing from %s", (_name, text) => {
    expect([...parseDrafts(text)]).toEqual([]);
  });

  it("reads a hostile text within the bounds", () => {
    const big = Object.fromEntries(Array.from({ length: KEPT_DRAFTS * 2 }, (_, i) => [`c${i}`, "y".repeat(KEPT_DRAFT_CHARS * 2)]));
    const read = parseDrafts(JSON.stringify(big));
    expect(read.size).toBe(KEPT_DRAFTS);
    expect([...read.values()].every((t) => t.length === KEPT_DRAFT_CHARS)).toBe(true);
  });
});

describe("the kept creator card", () => {
  it("reads back the card under its id", () => {
    const c = card({ cardId: "c9", cardName: "乙（未保存）" });
    expect(parseCreatorCopy(creatorText("c9", serializeCard(c)))).toEqual({ cardId: "c9", card: JSON.parse(serializeCard(c)) });
  });

  it.each([
    ["no line break", "c9"],
    ["no id", "\n{}"],
    ["not JSON", "c9\n{"],
    ["not a card", "c9\n{}"],
    ["a list", "c9\n[]"],
    ["another card's id", creatorText("c9", serializeCard(card({ cardId: "c8" })))],
  ])("reads nothing from %s", (_name, text) => {
    expect(parseCreatorCopy(text)).toBeNull();
  });
});
