// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { Store, useStore } from "../../src/stores/store";

describe("useStore", () => {
  it("shows a change made after the first render but before the subscription", async () => {
    const store = new Store(1);
    const Show = () => <span>{useStore(store)}</span>;
    const root = document.createElement("div");
    // Inside act the effects (the subscription) run only when act ends, after the change.
    await act(() => {
      render(<Show />, root);
      store.set(2);
    });
    expect(root.textContent).toBe("2");
    await act(() => store.set(3));
    expect(root.textContent).toBe("3");
    render(null, root);
  });
});
