import { describe, expect, it } from "vitest";
import { MOST, NEWEST, PAGE, newer, older, oldest, spanOf, type LogWindow } from "../../src/play/logWindow";

const history = (n: number) => Array.from({ length: n }, (_, i) => ({ messageId: `m${i}` }));
const span = (from: number, to: number) => ({ from, to });

describe("the rendered run of the log", () => {
  const long = history(5000);

  it.each<[string, number, LogWindow, { from: number; to: number }]>([
    ["opens on the newest page", 5000, NEWEST, span(5000 - PAGE, 5000)],
    ["a short history whole", 12, NEWEST, span(0, 12)],
    ["an empty history", 0, NEWEST, span(0, 0)],
    ["a closed run by its ends", 5000, { first: "m100", last: "m219" }, span(100, 220)],
    ["an open run follows what a turn adds", 5000, { first: "m4900", last: null }, span(4900, 5000)],
    ["an open run that grew past the bound keeps its newer part", 5000, { first: "m100", last: null }, span(5000 - MOST, 5000)],
    ["an older end no longer stored falls back to a page before the newer end", 5000, { first: "gone", last: "m999" }, span(1000 - PAGE, 1000)],
    ["a newer end no longer stored falls back to the newest", 5000, { first: "m4990", last: "gone" }, span(4990, 5000)],
  ])("%s", (_name, n, w, want) => {
    expect(spanOf(history(n), w)).toEqual(want);
  });

  it("paging back from the newest stays bounded and reaches the oldest; paging on returns to an open run", () => {
    let w: LogWindow = NEWEST;
    let s = spanOf(long, w);
    let steps = 0;
    while (s.from > 0) {
      w = older(long, s);
      const next = spanOf(long, w);
      expect(next.from).toBe(Math.max(0, s.from - PAGE));
      expect(next.to - next.from).toBeLessThanOrEqual(MOST);
      s = next;
      steps++;
    }
    expect(steps).toBe(Math.ceil((5000 - PAGE) / PAGE));
    expect(s).toEqual(span(0, MOST));
    while (w.last !== null) {
      w = newer(long, s);
      const next = spanOf(long, w);
      expect(next.to - next.from).toBeLessThanOrEqual(MOST);
      expect(next.to).toBe(Math.min(5000, s.to + PAGE));
      s = next;
    }
    expect(s).toEqual(span(5000 - MOST, 5000));
  });

  it("Home's run starts at the oldest message; on a short history it is the newest run too", () => {
    expect(spanOf(long, oldest(long))).toEqual(span(0, PAGE));
    expect(oldest(history(PAGE)).last).toBeNull();
    expect(spanOf(history(30), oldest(history(30)))).toEqual(span(0, 30));
  });
});
