// The shell's injected primitive. It holds the invocation key; nothing here reads or keeps it.

export interface BridgePrimitive {
  /** Resolves with the reply as compact JSON text; rejects with the error text (or an Error holding it). */
  post(cmd: string, args: unknown): Promise<string>;
  transformCallback(fn: (value: unknown) => void): number;
  unregisterCallback(id: number): void;
}

declare global {
  // eslint-disable-next-line no-var
  var __VELMORA_BRIDGE__: BridgePrimitive | undefined;
}

export function primitive(): BridgePrimitive {
  const p = globalThis.__VELMORA_BRIDGE__;
  if (!p) throw new Error("the desktop shell's bridge is missing");
  return p;
}

/** The plain error text of a rejection, whatever form it came in. */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** Posts one call and parses the reply's JSON; rejects with the plain error text. */
export async function post(cmd: string, args: unknown): Promise<unknown> {
  let text: string;
  try {
    text = await primitive().post(cmd, args);
  } catch (e) {
    throw errorText(e);
  }
  return JSON.parse(text);
}
