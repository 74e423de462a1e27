import { describe, expect, it } from "vitest";
import { zhCN } from "../../src/i18n/zh-CN";
import { enUS } from "../../src/i18n/en-US";
import { flatten, layOver } from "../../src/i18n/flatten";

const base = { a: "甲", b: { c: "乙", d: { e: "丙" } }, f: "丁" };

describe("flatten and lay over", () => {
  it("flattens in the pack's order and lays the texts back over it", () => {
    const flat = flatten(base);
    expect(flat).toEqual({ a: "甲", "b.c": "乙", "b.d.e": "丙", f: "丁" });
    expect(Object.keys(flat)).toEqual(["a", "b.c", "b.d.e", "f"]);
    const changed = Object.fromEntries(Object.entries(flat).map(([k, v]) => [k, `T:${v}`]));
    expect(layOver(base, changed)).toEqual({ a: "T:甲", b: { c: "T:乙", d: { e: "T:丙" } }, f: "T:丁" });
  });

  it.each<[string, Record<string, unknown>]>([
    ["a text where an object stands", { b: "x", "b.d": "y" }],
    ["a name below a text", { "a.x": "x", "f.g.h": "y" }],
    ["values that are not texts", { a: 1, "b.c": null, "b.d.e": ["x"], f: { g: "x" } }],
    ["unknown keys", { z: "x", "b.z": "y", "b.d.e.z": "w", "": "v", "b.": "u" }],
    ["inherited names", { constructor: "x", "b.toString": "y", "__proto__.a": "z" }],
  ])("ignores %s; the base fills the gaps", (_, flat) => {
    expect(layOver(base, flat)).toEqual(base);
  });

  it("never changes the base", () => {
    layOver(base, { a: "x", "b.d.e": "y" });
    expect(base).toEqual({ a: "甲", b: { c: "乙", d: { e: "丙" } }, f: "丁" });
  });

  it("en-US flattened and laid over zh-CN gives en-US back", () => {
    expect(layOver(zhCN, flatten(enUS))).toEqual(enUS);
  });
});
