// A list reordered with the pointer (a drag handle, pointer events) or with up and down buttons.
// The shell withholds the web view's drop target, so HTML5 drag and drop never fires there.
// Rows are memoised: an edit inside one item re-renders that row alone, given a stable
// `renderItem`. The handle is for the pointer only; the keyboard moves items with the buttons.
import type { ComponentChildren } from "preact";
import { useCallback, useRef, useState } from "preact/hooks";
import { memo } from "../../components/memo";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { ListIds } from "../../testIds";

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

type Mark = "" | "dragging" | "drop-before" | "drop-after";

/** The row's look while a drag is under way: the dragged row, and the one the marker stands by. */
function markOf(drag: Drag | null, index: number, count: number): Mark {
  if (!drag) return "";
  if (index === drag.from) return "dragging";
  if (drag.to === drag.from) return "";
  // The rows other than the dragged one, in order; the marker goes before the one that will
  // follow the moved row, or after the last.
  const rest = index < drag.from ? index : index - 1;
  if (drag.to < count - 1) return rest === drag.to ? "drop-before" : "";
  return rest === count - 2 ? "drop-after" : "";
}

interface RowProps<T> {
  item: T;
  index: number;
  last: boolean;
  name: string;
  movable: boolean;
  mark: Mark;
  testId: ListIds<"-item">;
  onGrab: (e: PointerEvent, index: number) => void;
  onStep: (from: number, to: number) => void;
  renderItem: (item: T) => ComponentChildren;
}

const Row = memo(function Row<T>({ item, index, last, name, movable, mark, testId, onGrab, onStep, renderItem }: RowProps<T>) {
  return (
    <li class={mark ? `reorder-item ${mark}` : "reorder-item"} data-testid={`${testId}-item`}>
      <div class="reorder-controls">
        <button
          type="button"
          class="icon-button drag-handle"
          aria-label={t("creator.controls.drag", { name: isolate(name) })}
          tabIndex={-1}
          disabled={!movable}
          data-testid="drag-handle"
          onPointerDown={(e) => onGrab(e, index)}
        >
          ⠿
        </button>
        <button
          type="button"
          class="icon-button"
          aria-label={`${t("creator.controls.moveUp")}: ${name}`}
          disabled={!movable || index === 0}
          data-testid="move-up"
          onClick={() => onStep(index, index - 1)}
        >
          ↑
        </button>
        <button
          type="button"
          class="icon-button"
          aria-label={`${t("creator.controls.moveDown")}: ${name}`}
          disabled={!movable || last}
          data-testid="move-down"
          onClick={() => onStep(index, index + 1)}
        >
          ↓
        </button>
      </div>
      <div class="reorder-body">{renderItem(item)}</div>
    </li>
  );
}) as <T>(props: RowProps<T>) => ComponentChildren;

export function ReorderList<T>({
  items,
  keyOf,
  nameOf,
  canMove = () => true,
  onMove,
  renderItem,
  testId,
  label,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  /** The item's name in the handle's and buttons' accessible names. */
  nameOf: (item: T) => string;
  canMove?: (item: T) => boolean;
  onMove: (from: number, to: number) => void;
  /** Keep it stable (useCallback): rows re-render when it changes. */
  renderItem: (item: T) => ComponentChildren;
  testId: ListIds<"-item">;
  label: string;
}) {
  const listRef = useRef<HTMLOListElement>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const moveRef = useRef(onMove);
  moveRef.current = onMove;
  const dragging = useRef(false);

  const onStep = useCallback((from: number, to: number) => moveRef.current(from, to), []);

  // Moves and the release are followed on the window: they reach it whether or not the pointer
  // could be captured by the handle.
  const onGrab = useCallback((e: PointerEvent, from: number) => {
    if (e.button !== 0 || dragging.current) return;
    e.preventDefault();
    try {
      (e.currentTarget as Element).setPointerCapture(e.pointerId);
    } catch {
      // A synthetic event has no live pointer to capture.
    }
    const boxes = () => Array.from(listRef.current?.children ?? []).map((el) => el.getBoundingClientRect());
    let current: Drag = { from, pointerId: e.pointerId, to: from };
    dragging.current = true;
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
      dragging.current = false;
      setDrag(null);
      const to = ev.type === "pointerup" ? dropIndex(from, ev.clientY, boxes()) : from;
      if (to !== from) moveRef.current(from, to);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
  }, []);

  return (
    <ol class="column-list reorder-list" ref={listRef} aria-label={label} data-testid={testId}>
      {items.map((item, i) => (
        <Row
          key={keyOf(item)}
          item={item}
          index={i}
          last={i === items.length - 1}
          name={nameOf(item)}
          movable={canMove(item)}
          mark={markOf(drag, i, items.length)}
          testId={testId}
          onGrab={onGrab}
          onStep={onStep}
          renderItem={renderItem}
        />
      ))}
    </ol>
  );
}
