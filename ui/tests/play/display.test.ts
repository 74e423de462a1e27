import { describe, expect, it } from "vitest";
import { LINE_GROUP, lineGroups, type LineGroups } from "../../src/play/display";

/** The definition: the lines, LINE_GROUP at a time, joined again. */
function naive(text: string): string[] {
  const lines = text.split("\n");
  const out: string[] = [];
  for (let i = 0; i < lines.length; i += LINE_GROUP) out.push(lines.slice(i, i + LINE_GROUP).join("\n"));
  return out;
}

const lines = (n: number, tail = "") => Array.from({ length: n }, (_, i) => `第${i}行`).join("\n") + tail;

describe("line groups", () => {
  it.each([
    ["empty", ""],
    ["one line", "雨夜"],
    ["a group less one line", lines(LINE_GROUP - 1)],
    ["exactly a group", lines(LINE_GROUP)],
    ["a group and one line", lines(LINE_GROUP + 1)],
    ["a group and an empty line", lines(LINE_GROUP, "\n")],
    ["three groups and some", lines(3 * LINE_GROUP + 7)],
    ["empty lines only", "\n".repeat(95)],
  ])("%s: as the lines split at once", (_name, text) => {
    expect(lineGroups(text, null).groups).toEqual(naive(text));
  });

  it("a text that grows piece by piece gives what a split of the whole gives, whatever the pieces", () => {
    const whole = lines(5 * LINE_GROUP + 13, "\n尾巴");
    let seed = 7;
    const next = () => (seed = (seed * 48271) % 2147483647);
    for (let round = 0; round < 50; round++) {
      let split: LineGroups | null = null;
      for (let at = 0; at < whole.length;) {
        at = Math.min(whole.length, at + 1 + (next() % 60));
        split = lineGroups(whole.slice(0, at), split);
        expect(split.groups).toEqual(naive(whole.slice(0, at)));
      }
    }
  });

  it("a text that is not an extension starts over", () => {
    const first = lineGroups(lines(2 * LINE_GROUP + 1), null);
    const other = "另一段\n" + lines(LINE_GROUP + 2);
    expect(lineGroups(other, first).groups).toEqual(naive(other));
  });
});
