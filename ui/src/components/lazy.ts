// lazy(load, Fallback): a component that renders the component `load` resolves to, so that a
// dynamic import stays a chunk of its own, fetched when first needed. `load` is called once, on the
// first render; until it settles every mount shows Fallback, and once it has resolved every mount
// renders the loaded component at once. A failed load is not retried: it is thrown from render to
// the nearest error boundary (the root one logs it and shows the error view).
import { createElement, type ComponentChildren, type FunctionComponent } from "preact";
import { useEffect, useState } from "preact/hooks";

type Settled<P> = { ok: true; component: FunctionComponent<P> } | { ok: false; error: unknown };

export function lazy<P extends object>(load: () => Promise<FunctionComponent<P>>, Fallback: () => ComponentChildren): FunctionComponent<P> {
  let loading: Promise<unknown> | null = null;
  let settled: Settled<P> | null = null;
  return function Lazy(props: P) {
    loading ??= load().then(
      (component) => (settled = { ok: true, component }),
      (error: unknown) => (settled = { ok: false, error }),
    );
    const [, rerender] = useState(0);
    const waiting = settled === null;
    useEffect(() => {
      if (!waiting) return;
      let live = true;
      void loading!.then(() => live && rerender((n) => n + 1));
      return () => {
        live = false;
      };
    }, [waiting]);
    if (settled === null) return createElement(Fallback, null);
    if (!settled.ok) throw settled.error;
    return createElement(settled.component, props);
  };
}
