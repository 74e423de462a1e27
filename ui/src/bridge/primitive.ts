// The shell's injected primitive. It holds the invocation key; nothing here reads or keeps it.
import { BridgeError, errorText } from "../errors";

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

/** Posts one call and parses the reply's JSON; rejects with a `BridgeError` holding the error text. */
export async function post(cmd: string, args: unknown): Promise<unknown> {
  let text: string;
  try {
    text = await primitive().post(cmd, args);
  } catch (e) {
    throw new BridgeError(cmd, errorText(e));
  }
  return JSON.parse(text);
}
