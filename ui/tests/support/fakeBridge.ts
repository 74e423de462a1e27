// A stand-in for the shell's injected primitive. Each call is recorded; `answer` decides the
// reply (a value, sent as its compact JSON) or throws/rejects with an error.
import type { BridgePrimitive } from "../../src/bridge/primitive";

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

export type Answer = (call: Call) => unknown | Promise<unknown>;

export class FakeBridge implements BridgePrimitive {
  calls: Call[] = [];
  callbacks = new Map<number, (value: unknown) => void>();
  #next = 1;

  constructor(public answer: Answer = () => null) {}

  async post(cmd: string, args: unknown): Promise<string> {
    // The shell receives the arguments as JSON text: keep exactly what would arrive.
    const call = { cmd, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> };
    this.calls.push(call);
    return JSON.stringify(await this.answer(call));
  }

  transformCallback(fn: (value: unknown) => void): number {
    const id = this.#next++;
    this.callbacks.set(id, fn);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  install(): this {
    globalThis.__VELMORA_BRIDGE__ = this;
    return this;
  }
}

/** A promise with its resolve and reject. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
