// A tab list with its panel: one tab stop, arrows (and Home/End) move between tabs.
import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import type { IdsAfter } from "../../testIds";

// Each tab and panel has a test id: "tab-{id}" and "panel-{id}".
export function Tabs<Id extends IdsAfter<"tab-"> & IdsAfter<"panel-">>({
  ids,
  current,
  labelOf,
  onSelect,
  label,
  children,
}: {
  ids: readonly Id[];
  current: Id;
  labelOf: (id: Id) => string;
  onSelect: (id: Id) => void;
  label: string;
  children: ComponentChildren;
}) {
  const listRef = useRef<HTMLDivElement>(null);
  const go = (index: number) => {
    const id = ids[(index + ids.length) % ids.length]!;
    onSelect(id);
    requestAnimationFrame(() => listRef.current?.querySelector<HTMLElement>(`#tab-${id}`)?.focus());
  };
  const keys: Record<string, (i: number) => number> = {
    ArrowDown: (i) => i + 1,
    ArrowRight: (i) => i + 1,
    ArrowUp: (i) => i - 1,
    ArrowLeft: (i) => i - 1,
    Home: () => 0,
    End: () => ids.length - 1,
  };
  return (
    <div class="tabs">
      <div class="tab-list" role="tablist" aria-label={label} aria-orientation="vertical" ref={listRef}>
        {ids.map((id, i) => (
          <button
            key={id}
            type="button"
            role="tab"
            id={`tab-${id}`}
            class="tab"
            aria-selected={id === current}
            aria-controls={id === current ? `panel-${id}` : undefined}
            tabIndex={id === current ? 0 : -1}
            data-testid={`tab-${id}`}
            onClick={() => onSelect(id)}
            onKeyDown={(e) => {
              const step = keys[e.key];
              if (!step) return;
              e.preventDefault();
              go(step(i));
            }}
          >
            {labelOf(id)}
          </button>
        ))}
      </div>
      <section class="tab-panel" role="tabpanel" id={`panel-${current}`} aria-labelledby={`tab-${current}`} data-testid={`panel-${current}`}>
        {children}
      </section>
    </div>
  );
}
