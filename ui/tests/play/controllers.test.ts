import { describe, expect, it } from "vitest";
import { allDrafts, controllerFor, forgetCard, placeDraft } from "../../src/play/controllers";
import { card } from "../support/cards";
import { FakePlay } from "../support/fakePlay";

describe("message box texts given back after a reload", () => {
  it("wait for their card's controller, and count among the drafts meanwhile", () => {
    placeDraft("k1", "还没发");
    expect([...allDrafts()]).toContainEqual(["k1", "还没发"]);
    const c = controllerFor("k1", new FakePlay(card()));
    expect(c.state.get().draft).toBe("还没发");
    expect([...allDrafts()].filter(([id]) => id === "k1")).toEqual([["k1", "还没发"]]);
    forgetCard("k1");
  });

  it("go before what was typed since into a card already in play", () => {
    const c = controllerFor("k2", new FakePlay(card()));
    c.setDraft("新打的");
    placeDraft("k2", "还没发");
    expect(c.state.get().draft).toBe("还没发\n新打的");
    forgetCard("k2");
  });

  it("go with their card", () => {
    placeDraft("k3", "还没发");
    forgetCard("k3");
    expect([...allDrafts()].filter(([id]) => id === "k3")).toEqual([]);
  });
});
