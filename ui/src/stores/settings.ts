// The page's one copy of the settings record. Loaded once at boot; every change replaces the
// whole record in the page and goes out whole through `update_settings`. Writes never overlap:
// answers come back in the order the back end finishes them, so two writes in flight could land
// old-after-new. Changes made while a write is in flight ride together on the next one.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { logShown } from "../log";
import { SETTINGS_KEYS, type GlobalSettings } from "../records/records.gen";
import { Store } from "./store";

export const settings = new Store<GlobalSettings | null>(null);

/** The back end's text of the last write when it failed; null once a write has been stored. */
export const writeError = new Store<string | null>(null);

/** Reads the record from the back end into the store (boot, once). */
export async function loadSettings(): Promise<GlobalSettings> {
  const value = await invoke("get_settings");
  settings.set(value);
  return value;
}

/** The whole record as `update_settings` takes it: all 18 keys, in the back end's order. */
export function settingsJson(value: GlobalSettings): string {
  const ordered: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) ordered[key] = value[key];
  return JSON.stringify(ordered);
}

interface Waiter {
  promise: Promise<void>;
  resolve(): void;
  reject(e: unknown): void;
}

let writing = false;
let next: Waiter | null = null;

// Sends the record as it stands when each write starts; a write starts at once when none is in
// flight, else after the one in flight has been answered.
async function pump(): Promise<void> {
  writing = true;
  while (next) {
    const waiter = next;
    next = null;
    try {
      const value = settings.get();
      if (value) await invoke("update_settings", { settingsJson: settingsJson(value) });
      writeError.set(null);
      waiter.resolve();
    } catch (e) {
      logShown(e);
      writeError.set(errorText(e));
      waiter.reject(e);
    }
  }
  writing = false;
}

function scheduleWrite(): Promise<void> {
  if (!next) {
    let resolve!: () => void, reject!: (e: unknown) => void;
    const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
    next = { promise, resolve, reject };
  }
  const { promise } = next;
  if (!writing) void pump();
  return promise;
}

/**
 * Applies `change` to the page's record at once and stores the whole record. Resolves when a
 * write holding this change has been stored; rejects with the back end's text when it failed
 * (the page keeps its record, `writeError` holds the text, and the next change sends the record
 * again).
 */
export function updateSettings(change: (current: GlobalSettings) => GlobalSettings): Promise<void> {
  const current = settings.get();
  if (!current) return Promise.reject(new Error("settings are not loaded"));
  settings.set(change(current));
  return scheduleWrite();
}

/** `updateSettings` for callers that leave a failure to the `writeError` notice. */
export function saveSettings(change: (current: GlobalSettings) => GlobalSettings): void {
  updateSettings(change).catch(() => undefined);
}
