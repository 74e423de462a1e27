// A value that components and modules can watch, and the shape of data read from the back end.
// Main thread only.
import { useEffect, useState } from "preact/hooks";

/** Data read from the back end: loading until the first answer, then ready, or failed with the text to show. */
export type Loadable<T> = { state: "loading" } | { state: "ready"; value: T } | { state: "error"; message: string };

/** The value of a ready read, else undefined. */
export function loaded<T>(l: Loadable<T>): T | undefined {
  return l.state === "ready" ? l.value : undefined;
}

export class Store<T> {
  #value: T;
  readonly #subscribers = new Set<(value: T) => void>();

  constructor(value: T) {
    this.#value = value;
  }

  get(): T {
    return this.#value;
  }

  set(value: T): void {
    if (Object.is(value, this.#value)) return;
    this.#value = value;
    for (const fn of [...this.#subscribers]) fn(value);
  }

  /** Returns the function that ends the subscription. */
  subscribe(fn: (value: T) => void): () => void {
    this.#subscribers.add(fn);
    return () => this.#subscribers.delete(fn);
  }
}

/**
 * The store's value, re-rendering the component whenever it changes. Effects run after paint, so
 * a change between the first render and the subscription is caught when subscribing.
 */
export function useStore<T>(store: Store<T>): T {
  const [, setTick] = useState(0);
  const rendered = store.get();
  useEffect(() => {
    const off = store.subscribe(() => setTick((n) => n + 1));
    if (!Object.is(store.get(), rendered)) setTick((n) => n + 1);
    return off;
  }, [store]);
  return rendered;
}
