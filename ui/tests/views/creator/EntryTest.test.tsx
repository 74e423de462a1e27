// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { EntryTest } from "../../../src/views/creator/EntryTest";
import type { RegexTester } from "../../../src/workers/regexTester";
import { fixtureCard } from "../../support/cards";
import { byTestId, click, mount, settle, typeInto, unmount } from "../../support/dom";
import { deferred } from "../../support/fakeBridge";

let root: HTMLElement;
afterEach(() => unmount(root));

// The fixture's second entry matches by a pattern, so its test goes to the tester.
const patterned = { ...fixtureCard().worldBooks[1]!, enabled: true, triggerAreas: ["user" as const] };

async function show(run: RegexTester["run"]) {
  root = await mount(<EntryTest entry={patterned} tester={() => ({ run }) as unknown as RegexTester} />);
  await typeInto(byTestId<HTMLInputElement>(root, "entry-test-text"), "旧事重提");
}

describe("world-book entry test", () => {
  it("marks the button busy while the pattern runs, then shows the verdict", async () => {
    const answer = deferred<Awaited<ReturnType<RegexTester["run"]>>>();
    await show(() => answer.promise);
    await click(byTestId(root, "entry-test-run"));
    expect(byTestId<HTMLButtonElement>(root, "entry-test-run").disabled).toBe(true);
    answer.resolve({ verdicts: new Map([[0, true]]), overBudget: [], failure: null });
    await settle();
    expect(byTestId<HTMLButtonElement>(root, "entry-test-run").disabled).toBe(false);
    expect(byTestId(root, "entry-test-result").dataset.fired).toBe("true");
  });

  it("shows a failed run in place instead of leaving it unhandled", async () => {
    await show(() => Promise.reject(new Error("the pattern worker could not start")));
    await click(byTestId(root, "entry-test-run"));
    await settle();
    expect(byTestId(root, "entry-test-error").textContent).toBe("the pattern worker could not start");
    expect(byTestId<HTMLButtonElement>(root, "entry-test-run").disabled).toBe(false);
  });
});
