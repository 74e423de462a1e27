// @vitest-environment jsdom
import { render } from "preact";
import { describe, expect, it } from "vitest";
import { Store, useStore } from "../../src/stores/store";

const settle = () => new Promise((r) => setTimeout(r, 50));

describe("useStore", () => {
  it("shows a change made after the first render but before the subscription", async () => {
    const store = new Store(1);
    const Show = () => <span>{useStore(store)}</span>;
    const root = document.createElement("div");
    render(<Show />, root);
    store.set(2); // effects (the subscription) have not run yet
    await settle();
    expect(root.textContent).toBe("2");
    store.set(3);
    await settle();
    expect(root.textContent).toBe("3");
    render(null, root);
  });
});
