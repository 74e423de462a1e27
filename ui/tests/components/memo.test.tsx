// @vitest-environment jsdom
import { render, type ComponentChild } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { memo, shallowEqual } from "../../src/components/memo";
import { mount, unmount } from "../support/dom";

const shared = { n: 1 };

describe("shallowEqual", () => {
  it.each<[string, object, object, boolean]>([
    ["no keys", {}, {}, true],
    ["the same values", { a: 1, b: "x", c: shared }, { a: 1, b: "x", c: shared }, true],
    ["a changed value", { a: 1 }, { a: 2 }, false],
    ["equal but distinct objects", { c: { n: 1 } }, { c: { n: 1 } }, false],
    ["a key added, undefined", { a: 1 }, { a: 1, b: undefined }, false],
    ["a key dropped, undefined", { a: 1, b: undefined }, { a: 1 }, false],
    ["other keys, all undefined", { a: undefined }, { b: undefined }, false],
  ])("%s", (_, a, b, equal) => {
    expect(shallowEqual(a, b)).toBe(equal);
    expect(shallowEqual(b, a)).toBe(equal);
  });
});

describe("memo", () => {
  it("skips an owner's re-render with equal props, renders on a changed one or on its own state", async () => {
    const renders: string[] = [];
    let bump = () => {};
    const Item = memo(function Item({ label, data }: { label: string; data: object }) {
      const [n, setN] = useState(0);
      bump = () => setN((x) => x + 1);
      renders.push(`${label}${n}`);
      return <span data-n={n}>{label}</span>;
    });
    const root = await mount(<Item label="a" data={shared} />);
    const again = (node: ComponentChild) => act(() => render(node, root));
    await again(<Item label="a" data={shared} />);
    expect(renders).toEqual(["a0"]);
    await again(<Item label="b" data={shared} />);
    await again(<Item label="b" data={{ ...shared }} />);
    expect(renders).toEqual(["a0", "b0", "b0"]);
    await act(() => bump());
    expect(renders).toEqual(["a0", "b0", "b0", "b1"]);
    expect(root.innerHTML).toBe('<span data-n="1">b</span>');
    await unmount(root);
  });
});
