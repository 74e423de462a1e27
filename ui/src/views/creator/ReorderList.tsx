// A list reordered with the pointer (a drag handle, pointer events) or with up and down buttons.
// The shell withholds the web view's drop target, so HTML5 drag and drop never fires there.
import type { ComponentChildren } from "preact";
import { useRef, useState } from "preact/hooks";
import { t } from "../../i18n";

interface Drag {
  from: number;
  pointerId: number;
  /** Where the item would land: its index once moved. */
  to: number;
}

/** The index an item dragged from `from` lands on, given the pointer's y and the items' boxes. */
export function dropIndex(from: number, y: number, boxes: readonly { top: number; bottom: number }[]): number {
  let to = 0;
  boxes.forEach((box, i) => {
    if (i !== from && y > (box.top + box.bottom) / 2) to++;
  });
  return to;
}

export function ReorderList<T>({
  items,
  keyOf,
  nameOf,
  canMove = () => true,
  onMove,
  children,
  testId,
  label,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  /** The item's name in the handle's and buttons' accessible names. */
  nameOf: (item: T) => string;
  canMove?: (item: T) => boolean;
  onMove: (from: number, to: number) => void;
  children: (item: T, index: number) => ComponentChildren;
  testId: string;
  label: string;
}) {
  const listRef = useRef<HTMLOListElement>(null);
  const [drag, setDrag] = useState<Drag | null>(null);

  const boxes = () => Array.from(listRef.current?.children ?? []).map((el) => el.getBoundingClientRect());

  // Moves and the release are followed on the window: they reach it whether or not the pointer
  // could be captured by the handle.
  const start = (e: PointerEvent, from: number) => {
    if (e.button !== 0 || drag) return;
    e.preventDefault();
    try {
      (e.currentTarget as Element).setPointerCapture(e.pointerId);
    } catch {
      // A synthetic event has no live pointer to capture.
    }
    let current: Drag = { from, pointerId: e.pointerId, to: from };
    setDrag(current);
    const move = (ev: PointerEvent) => {
      if (ev.pointerId !== current.pointerId) return;
      const to = dropIndex(from, ev.clientY, boxes());
      if (to !== current.to) setDrag((current = { ...current, to }));
    };
    const end = (ev: PointerEvent) => {
      if (ev.pointerId !== current.pointerId) return;
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
      setDrag(null);
      const to = ev.type === "pointerup" ? dropIndex(from, ev.clientY, boxes()) : from;
      if (to !== from) onMove(from, to);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
  };

  // The drop marker: before the item that will follow the moved one, or after the last.
  const rest = drag ? items.map((_, i) => i).filter((i) => i !== drag.from) : [];
  const markBefore = drag && drag.to !== drag.from && drag.to < rest.length ? rest[drag.to] : -1;
  const markAfter = drag && drag.to !== drag.from && drag.to >= rest.length ? rest[rest.length - 1] : -1;

  return (
    <ol class="reorder-list" ref={listRef} aria-label={label} data-testid={testId}>
      {items.map((item, i) => {
        const movable = canMove(item);
        const name = nameOf(item);
        const cls = [
          "reorder-item",
          drag?.from === i ? "dragging" : "",
          markBefore === i ? "drop-before" : "",
          markAfter === i ? "drop-after" : "",
        ].join(" ");
        return (
          <li key={keyOf(item)} class={cls} data-testid={`${testId}-item`}>
            <div class="reorder-controls">
              <button
                type="button"
                class="icon-button drag-handle"
                aria-label={t("creator.controls.drag", { name })}
                disabled={!movable}
                data-testid="drag-handle"
                onPointerDown={(e) => start(e, i)}
              >
                ⠿
              </button>
              <button
                type="button"
                class="icon-button"
                aria-label={`${t("creator.controls.moveUp")}: ${name}`}
                disabled={!movable || i === 0}
                data-testid="move-up"
                onClick={() => onMove(i, i - 1)}
              >
                ↑
              </button>
              <button
                type="button"
                class="icon-button"
                aria-label={`${t("creator.controls.moveDown")}: ${name}`}
                disabled={!movable || i === items.length - 1}
                data-testid="move-down"
                onClick={() => onMove(i, i + 1)}
              >
                ↓
              </button>
            </div>
            <div class="reorder-body">{children(item, i)}</div>
          </li>
        );
      })}
    </ol>
  );
}
