// @vitest-environment jsdom
import { render } from "preact";
import { expect, it } from "vitest";
import { Store, useStore } from "../../src/stores/store";

it("a change between the render and the subscription still re-renders", async () => {
  const store = new Store(1);
  const View = () => <span>{useStore(store)}</span>;
  const root = document.createElement("div");
  render(<View />, root); // effects (the subscription) run later, after paint
  store.set(2);
  await new Promise((r) => setTimeout(r, 150));
  expect(root.textContent).toBe("2");
  render(null, root);
});
