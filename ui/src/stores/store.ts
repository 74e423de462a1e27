// A value that components and modules can watch. Main thread only.
import { useEffect, useRef, useState } from "preact/hooks";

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

/** The store's value, re-rendering the component whenever it changes. */
export function useStore<T>(store: Store<T>): T {
  const [, setTick] = useState(0);
  const value = store.get();
  const rendered = useRef(value);
  rendered.current = value;
  useEffect(() => {
    const update = () => setTick((n) => n + 1);
    const off = store.subscribe(update);
    // Effects run after the render: a change in between reached no subscriber.
    if (!Object.is(store.get(), rendered.current)) update();
    return off;
  }, [store]);
  return value;
}
