import { describe, expect, it } from "vitest";
import { patternMatches, regexJobs, scanText, selectWorldBook } from "../../src/play/worldBook";
import type { WorldBookEntry } from "../../src/records/records.gen";
import { RegexTester, type RegexBatch, type RegexReply, type WorkerLike } from "../../src/workers/regexTester";
import { entry, message } from "../support/cards";

const names = (es: { worldBookId: string }[]) => es.map((e) => e.worldBookId);

/** Selection with every pattern run here, at once. */
function selectWorldBookNow(entries: readonly WorldBookEntry[], text: string): WorldBookEntry[] {
  const verdicts = new Map(regexJobs(entries).map((j) => [j.index, patternMatches(j.pattern, text)]));
  return selectWorldBook(entries, text, verdicts);
}

describe("world book", () => {
  it.each([
    ["regex decides, keywords ignored", entry({ regexEnabled: true, regexPattern: "雾.", keywords: ["absent"] }), "雾港", true],
    ["regex without a match", entry({ regexEnabled: true, regexPattern: "^港", keywords: ["雾"] }), "雾港", false],
    ["a pattern that does not compile never fires", entry({ regexEnabled: true, regexPattern: "(", keywords: ["雾"] }), "雾港(", false],
    ["an empty pattern falls back to the keywords", entry({ regexEnabled: true, regexPattern: "", keywords: ["雾"] }), "雾港", true],
    ["no flags: case matters", entry({ regexEnabled: true, regexPattern: "fog" }), "FOG", false],
    ["or needs one keyword", entry({ mode: "or", keywords: ["雾", "雨"] }), "雾港", true],
    ["and needs all", entry({ mode: "and", keywords: ["雾", "雨"] }), "雾港", false],
    ["AND is not or", entry({ mode: "AND", keywords: ["雾", "雨"] }), "雾港", false],
    ["an empty mode needs all, in any order", entry({ mode: "", keywords: ["港", "雾"] }), "雾港", true],
    ["keywords are case-sensitive", entry({ keywords: ["Fog"] }), "fog", false],
    ["no keywords never fires", entry({ keywords: [] }), "anything", false],
    ["a disabled entry never fires", entry({ enabled: false, keywords: ["雾"] }), "雾", false],
    ["a disabled regex entry never fires", entry({ enabled: false, regexEnabled: true, regexPattern: "." }), "雾", false],
  ])("%s", (_name, e, text, fires) => {
    expect(selectWorldBookNow([e], text)).toHaveLength(fires ? 1 : 0);
  });

  it("orders by priority, highest first, list order among equals", () => {
    const es = [
      entry({ worldBookId: "a", priority: 10, keywords: ["x"] }),
      entry({ worldBookId: "b", priority: 90, keywords: ["x"] }),
      entry({ worldBookId: "c", priority: 10, keywords: ["x"] }),
      entry({ worldBookId: "d", priority: 90, regexEnabled: true, regexPattern: "x" }),
    ];
    expect(names(selectWorldBookNow(es, "x"))).toEqual(["b", "d", "a", "c"]);
  });

  it("scans the last six messages and the input, joined with spaces", () => {
    const h = ["m1", "m2", "m3", "m4", "m5", "m6", "m7"].map((c) => message("user", c));
    expect(scanText(h, "in")).toBe("m2 m3 m4 m5 m6 m7 in");
    expect(scanText([], "opening")).toBe("opening");
    // A keyword spanning two messages does not match across the space.
    expect(selectWorldBookNow([entry({ keywords: ["m7in"] })], scanText(h, "in"))).toHaveLength(0);
    expect(selectWorldBookNow([entry({ keywords: ["m1"] })], scanText(h, "in"))).toHaveLength(0);
  });

  it("a regex job without a verdict counts as not fired", () => {
    const es = [entry({ worldBookId: "r", regexEnabled: true, regexPattern: "." }), entry({ worldBookId: "k", keywords: ["x"] })];
    expect(regexJobs(es)).toEqual([{ index: 0, pattern: "." }]);
    expect(names(selectWorldBook(es, "x", new Map()))).toEqual(["k"]);
  });
});

/** A worker that answers from a script: each job is decided at once, except those in `hang`. */
class FakeWorker implements WorkerLike {
  static all: FakeWorker[] = [];
  onmessage: WorkerLike["onmessage"] = null;
  onerror: WorkerLike["onerror"] = null;
  terminated = false;
  batches: RegexBatch[] = [];
  constructor(private readonly hang: Set<string>) {
    FakeWorker.all.push(this);
  }
  postMessage(b: RegexBatch): void {
    this.batches.push(b);
    const reply = (r: RegexReply) => queueMicrotask(() => !this.terminated && this.onmessage?.({ data: r }));
    reply({ seq: b.seq, started: true });
    const verdicts: [number, boolean][] = [];
    for (const j of b.jobs) {
      if (this.hang.has(j.pattern)) return; // busy for good: nothing more comes
      verdicts.push([j.index, new RegExp(j.pattern).test(b.text)]);
      if (b.careful) reply({ seq: b.seq, verdicts: verdicts.splice(0) });
    }
    reply({ seq: b.seq, verdicts });
  }
  terminate(): void {
    this.terminated = true;
  }
}

/** Timers fired by hand. */
function manualTimers() {
  const pending = new Map<number, () => void>();
  let n = 0;
  return {
    set: (fn: () => void) => (pending.set(++n, fn), n),
    clear: (h: unknown) => void pending.delete(h as number),
    fireAll: () => {
      const fns = [...pending.values()];
      pending.clear();
      fns.forEach((f) => f());
    },
  };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("world-book patterns in the worker", () => {
  it("one entry over its budget is dropped, the verdicts before and after it are kept", async () => {
    FakeWorker.all = [];
    const timers = manualTimers();
    const tester = new RegexTester(() => new FakeWorker(new Set(["(x+x+)+y"])), 250, timers);
    const es = [
      entry({ worldBookId: "good1", regexEnabled: true, regexPattern: "x" }),
      entry({ worldBookId: "bad", regexEnabled: true, regexPattern: "(x+x+)+y" }),
      entry({ worldBookId: "good2", regexEnabled: true, regexPattern: "xx" }),
      entry({ worldBookId: "kw", keywords: ["x"] }),
    ];
    const text = "x".repeat(40);
    const run = tester.run(regexJobs(es), text);
    await settle();
    timers.fireAll(); // the plain batch stalls: its worker goes, the batch goes again carefully
    await settle();
    timers.fireAll(); // the runaway pattern's budget runs out
    await settle();
    const { verdicts, overBudget } = await run;
    expect(overBudget).toEqual([1]);
    expect(FakeWorker.all.map((w) => [w.terminated, w.batches[0]!.careful, w.batches[0]!.jobs.map((j) => j.index)])).toEqual([
      [true, false, [0, 1, 2]],
      [true, true, [0, 1, 2]],
      [false, true, [2]],
    ]);
    expect(names(selectWorldBook(es, text, verdicts))).toEqual(["good1", "good2", "kw"]);
  });

  it("a worker that cannot load leaves the remaining patterns unfired and reports why", async () => {
    const broken: WorkerLike = {
      onmessage: null,
      onerror: null,
      postMessage() {
        queueMicrotask(() => this.onerror?.({ message: "load failed" }));
      },
      terminate() {},
    };
    const tester = new RegexTester(() => broken, 250, manualTimers());
    const run = await tester.run([{ index: 0, pattern: "." }], "x");
    expect(run.failure).toBe("load failed");
    expect(run.verdicts.size).toBe(0);
  });
});
