import { describe, expect, it } from "vitest";
import { batches } from "../../src/languages/batches";

const flat = (n: number) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`k${i}`, `v${i}`]));

describe("batches of 40", () => {
  it.each([
    [0, []],
    [1, [1]],
    [40, [40]],
    [41, [40, 1]],
    [81, [40, 40, 1]],
  ])("%d entries → batch sizes %j, in key order", (n, sizes) => {
    const parts = batches(flat(n));
    expect(parts.map((p) => Object.keys(p).length)).toEqual(sizes);
    expect(parts.flatMap((p) => Object.keys(p))).toEqual(Object.keys(flat(n)));
  });
});
