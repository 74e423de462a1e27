// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { Keeper } from "../src/keep/keeper";
import { setLeaveGuard } from "../src/routes";
import { createShellCalls } from "../src/shellCalls";
import { deferred } from "./support/fakeBridge";

const calls = () => createShellCalls(new Keeper({ drafts: () => [], placeDraft: () => {}, openCreator: () => {}, now: () => 0 }));

describe("closing the window", () => {
  it("closes at once when nothing would be lost", async () => {
    const c = calls();
    expect(c.closeRequested()).toBe("close");
    await expect(c.closeDecision()).resolves.toBe(true);
  });

  it.each([
    ["the user chooses to close", true],
    ["the user keeps the window", false],
  ])("asks the guard once while it asks: %s", async (_name, answer) => {
    const c = calls();
    const asked = deferred<boolean>();
    const reasons: string[] = [];
    const remove = setLeaveGuard((reason) => {
      reasons.push(reason);
      return asked.promise;
    });
    expect(c.closeRequested()).toBe("ask");
    expect(c.closeRequested()).toBe("ask"); // a second close while the question is open
    expect(reasons).toEqual(["close"]);
    const decision = c.closeDecision();
    asked.resolve(answer);
    await expect(decision).resolves.toBe(answer);
    remove();
  });

  it("asks again after the user kept the window", async () => {
    const c = calls();
    let asked = 0;
    const remove = setLeaveGuard(async () => (asked++, false));
    expect(c.closeRequested()).toBe("ask");
    await expect(c.closeDecision()).resolves.toBe(false);
    expect(c.closeRequested()).toBe("ask");
    await expect(c.closeDecision()).resolves.toBe(false);
    expect(asked).toBe(2);
    remove();
  });
});
