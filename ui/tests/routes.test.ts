// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { followRoutes, setLeaveGuard, type Route } from "../src/routes";
import { deferred } from "./support/fakeBridge";

const hashChange = async (hash: string) => {
  location.hash = hash;
  await new Promise((r) => setTimeout(r, 0));
};

describe("followRoutes", () => {
  let shown: Route[];
  let stop: () => void;
  beforeEach(() => {
    history.replaceState(null, "", "#/create/c1");
    shown = [];
    stop = followRoutes((r) => shown.push(r));
  });
  afterEach(() => stop());

  it("shows every change while no guard is registered", async () => {
    await hashChange("#/cards");
    expect(shown).toEqual([{ name: "cards" }]);
  });

  it("keeps the address and the view while the guard answers false", async () => {
    const remove = setLeaveGuard(async () => false);
    await hashChange("#/settings");
    expect(shown).toEqual([]);
    expect(location.hash).toBe("#/create/c1");
    remove();
  });

  it("asks once, holds the address while asking, then goes to the target", async () => {
    const answer = deferred<boolean>();
    let asked = 0;
    const remove = setLeaveGuard(() => {
      asked++;
      return answer.promise;
    });
    await hashChange("#/play/c1");
    expect(location.hash).toBe("#/create/c1");
    await hashChange("#/cards"); // a second change while the dialog is open is refused
    expect(asked).toBe(1);
    answer.resolve(true);
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual([{ name: "play", cardId: "c1" }]);
    expect(location.hash).toBe("#/play/c1");
    remove();
  });

  it("a removed guard asks nothing", async () => {
    setLeaveGuard(async () => false)();
    await hashChange("#/cards");
    expect(shown).toEqual([{ name: "cards" }]);
  });
});
