import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { serializeCard } from "../../src/creator/serialize";
import { CARD_QUIET_MS, Keeper, KEEP_WAIT_MS, type Taken } from "../../src/keep/keeper";
import { creatorText } from "../../src/keep/texts";
import { card } from "../support/cards";

// A page with message boxes and a clock of its own, and a shell that holds what it took.
function page() {
  const drafts = new Map<string, string>();
  const placed: [string, string][] = [];
  const opened: string[] = [];
  let now = 10_000;
  const keeper = new Keeper({
    drafts: () => drafts,
    placeDraft: (id, text) => placed.push([id, text]),
    openCreator: (id) => opened.push(id),
    now: () => now,
  });
  const shell: Record<string, { version: string; text: string }> = {};
  const versions = () => Object.fromEntries(Object.entries(shell).map(([k, v]) => [k, v.version]));
  /** One take by the shell: what came. */
  const take = (): Taken | null => {
    const got = keeper.take(versions());
    for (const [slot, v] of Object.entries(got ?? {})) {
      if (v.text === null) delete shell[slot];
      else shell[slot] = { version: v.version, text: v.text };
    }
    return got;
  };
  return { keeper, drafts, placed, opened, shell, take, pass: (ms: number) => (now += ms) };
}

describe("the keeper", () => {
  it("sends the drafts when they change, and nothing while they stay", () => {
    const p = page();
    expect(p.take()).toBeNull();
    p.drafts.set("c1", "还没发");
    expect(JSON.parse(p.take()!.drafts!.text!)).toEqual({ c1: "还没发" });
    expect(p.take()).toBeNull();
    p.drafts.set("c1", "");
    expect(p.take()).toEqual({ drafts: { version: "", text: null } });
    expect(p.shell).toEqual({});
  });

  it("sends the creator's card once the author pauses, and drops it once saved", () => {
    const p = page();
    const c = card({ cardId: "c2", cardName: "乙（改）" });
    p.keeper.keepCard("c2", c);
    expect(p.take()).toBeNull();
    p.pass(CARD_QUIET_MS);
    expect(p.take()?.creator?.text).toBe(creatorText("c2", serializeCard(c)));
    p.keeper.keepCard("c2", c); // the same card again: nothing new
    p.pass(CARD_QUIET_MS);
    expect(p.take()).toBeNull();
    p.keeper.dropCard("other");
    expect(p.take()).toBeNull();
    p.keeper.dropCard("c2");
    expect(p.take()).toEqual({ creator: { version: "", text: null } });
  });

  it("sends the card at once when something waits for it to be kept", async () => {
    const p = page();
    const c = card({ cardId: "c2" });
    p.keeper.keepCard("c2", c);
    let kept = false;
    const waiting = p.keeper.keptWithShell().then(() => (kept = true));
    await Promise.resolve();
    expect(kept).toBe(false);
    expect(p.take()?.creator?.version).toBeTruthy();
    await waiting;
    expect(kept).toBe(true);
    await p.keeper.keptWithShell(); // held already: at once
  });

  describe("without a shell", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    it("waits a bounded time", async () => {
      const p = page();
      p.keeper.keepCard("c2", card({ cardId: "c2" }));
      let kept = false;
      void p.keeper.keptWithShell().then(() => (kept = true));
      await vi.advanceTimersByTimeAsync(KEEP_WAIT_MS - 1);
      expect(kept).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(kept).toBe(true);
    });
  });

  it("gives back what the shell kept: drafts to their cards, the card to the creator, once", () => {
    const before = page();
    const c = card({ cardId: "c2", cardName: "乙（改）" });
    before.drafts.set("c1", "还没发");
    before.keeper.keepCard("c2", c);
    before.pass(CARD_QUIET_MS);
    before.take();

    const after = page();
    expect(after.keeper.restore({ drafts: before.shell["drafts"]!.text, creator: before.shell["creator"]!.text })).toBe(true);
    expect(after.placed).toEqual([["c1", "还没发"]]);
    expect(after.opened).toEqual(["c2"]);
    expect(after.keeper.recoveredCard("c1")).toBeNull();
    expect(after.keeper.recoveredCard("c2")).toEqual(JSON.parse(serializeCard(c)));
    expect(after.keeper.recoveredCard("c2")).toBeNull();
    // The new page keeps it with the shell too, until it is saved or discarded.
    expect(after.take()?.creator?.text).toBe(creatorText("c2", serializeCard(c)));
  });

  it.each([
    ["nothing", undefined],
    ["empty slots", { drafts: "", creator: "" }],
    ["texts that are not what the page wrote", { drafts: "[1]", creator: "c2\n{" }],
  ])("takes %s without giving anything back", (_name, slots) => {
    const p = page();
    expect(p.keeper.restore(slots)).toBe(true);
    expect([p.placed, p.opened]).toEqual([[], []]);
  });
});
