// A part of a store's value, re-rendering the component only when that part changes: an object
// or array part counts as changed when it is not shallowly equal to the one shown (memo's rule).
import { useEffect, useRef, useState } from "preact/hooks";
import type { Store } from "../stores/store";
import { shallowEqual } from "./memo";

function samePart(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  return typeof a === "object" && typeof b === "object" && a !== null && b !== null && shallowEqual(a, b);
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
