import { describe, expect, it } from "vitest";
import { initialFocus, type Choice } from "../../src/components/dialogs";

const del: Choice<string> = { value: "delete", label: "删除", variant: "danger" };
const keep: Choice<string> = { value: "keep", label: "保留" };
const save: Choice<string> = { value: "save", label: "保存", variant: "primary" };

describe("the control a choice dialog focuses first", () => {
  it.each<[string, Choice<string>[], string | null | undefined, boolean, number]>([
    ["a destructive confirmation: Cancel", [del], undefined, true, -1],
    ["a danger among others: Cancel", [del, save], undefined, true, -1],
    ["nothing destructive: the last choice", [keep, save], undefined, true, 1],
    ["a danger but no Cancel: the last choice", [del, keep], undefined, false, 1],
    ["named: that choice, danger or not", [del, keep], "delete", true, 0],
    ["null: Cancel", [keep, save], null, true, -1],
    ["null without Cancel: the last choice", [keep, save], null, false, 1],
  ])("%s", (_, choices, focus, hasCancel, expected) => {
    expect(initialFocus(choices, focus, hasCancel)).toBe(expected);
  });
});
