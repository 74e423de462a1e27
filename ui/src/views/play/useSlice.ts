// A part of a store's value, re-rendering the component only when that part changes: an object
// or array part counts as changed when one of its own values did (compared with Object.is).
import { useEffect, useRef, useState } from "preact/hooks";
import type { Store } from "../../stores/store";

function samePart(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b) || Object.getPrototypeOf(a) !== Object.getPrototypeOf(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  return ka.length === kb.length && ka.every((k) => Object.is((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
}

export function useSlice<T, P>(store: Store<T>, part: (value: T) => P): P {
  const [, setTick] = useState(0);
  const shown = part(store.get());
  const last = useRef({ part, shown });
  last.current = { part, shown };
  useEffect(() => {
    const check = () => {
      if (!samePart(last.current.part(store.get()), last.current.shown)) setTick((n) => n + 1);
    };
    const off = store.subscribe(check);
    check();
    return off;
  }, [store]);
  return shown;
}
