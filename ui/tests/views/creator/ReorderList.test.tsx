// @vitest-environment jsdom
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { dropIndex, ReorderList } from "../../../src/views/creator/ReorderList";
import { allByTestId, mount, unmount } from "../../support/dom";

const boxes = [0, 1, 2, 3].map((i) => ({ top: i * 100, bottom: i * 100 + 100 }));

describe("dropIndex", () => {
  it.each<[number, number, number]>([
    [3, 10, 0],
    [3, 160, 2],
    [3, 140, 1],
    [0, 120, 0],
    [0, 160, 1],
    [0, 999, 3],
    [1, -50, 0],
  ])("an item dragged from %d to y=%d lands at %d", (from, y, to) => {
    expect(dropIndex(from, y, boxes)).toBe(to);
  });
});

describe("ReorderList", () => {
  it("moves an item by pointer events, followed on the window", async () => {
    // jsdom lacks the pointer handlers' properties, by which Preact picks the event's name.
    if (!("onpointerdown" in HTMLElement.prototype)) Object.defineProperty(HTMLElement.prototype, "onpointerdown", { value: null, writable: true });
    const moves: [number, number][] = [];
    const root = await mount(
      <ReorderList
        items={["A", "B", "C"]}
        keyOf={(s) => s}
        nameOf={(s) => s}
        onMove={(f, t) => moves.push([f, t])}
        testId="block-list"
        label="list"
        renderItem={(s) => <span>{s}</span>}
      />,
    );
    allByTestId(root, "block-list-item").forEach((li, i) => {
      li.getBoundingClientRect = () => ({ top: i * 100, bottom: i * 100 + 100 }) as DOMRect;
    });
    // jsdom has no PointerEvent: a mouse event of the pointer type, with its pointer id.
    const pointer = (type: string, y: number) => Object.assign(new MouseEvent(type, { bubbles: true, clientY: y, button: 0 }), { pointerId: 7 });
    const handle = allByTestId(root, "drag-handle")[2]!;
    await act(() => {
      handle.dispatchEvent(pointer("pointerdown", 250));
    });
    await act(() => {
      document.body.dispatchEvent(pointer("pointermove", 120));
    });
    expect(allByTestId(root, "block-list-item")[1]!.className).toContain("drop-before");
    await act(() => {
      document.body.dispatchEvent(pointer("pointerup", 20));
    });
    expect(moves).toEqual([[2, 0]]);
    expect(root.querySelector(".dragging")).toBeNull();
    await unmount(root);
  });

  it("offers up and down buttons, disabled at the ends and for fixed items", async () => {
    const moves: [number, number][] = [];
    const root = await mount(
      <ReorderList
        items={["fixed", "B"]}
        keyOf={(s) => s}
        nameOf={(s) => s}
        canMove={(s) => s !== "fixed"}
        onMove={(f, t) => moves.push([f, t])}
        testId="block-list"
        label="list"
        renderItem={(s) => <span>{s}</span>}
      />,
    );
    const up = allByTestId<HTMLButtonElement>(root, "move-up");
    const down = allByTestId<HTMLButtonElement>(root, "move-down");
    expect([up[0]!.disabled, down[0]!.disabled, up[1]!.disabled, down[1]!.disabled]).toEqual([true, true, false, true]);
    await act(() => up[1]!.click());
    expect(moves).toEqual([[1, 0]]);
    await unmount(root);
  });
});
