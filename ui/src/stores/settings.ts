// The page's one copy of the settings record. Loaded once at boot; every change replaces the
// whole record in the page and goes out whole through `update_settings`. Writes never overlap:
// answers come back in the order the back end finishes them, so two writes in flight could land
// old-after-new. Changes made while a write is in flight ride together on the next one.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { logShown } from "../log";
import { SETTINGS_KEYS, type GlobalSettings } from "../records/records.gen";
import { loaded, Store, useStore, type Loadable } from "./store";

/** The record as last read or changed; loading until the boot's read answers. */
export const settings = new Store<Loadable<GlobalSettings>>({ state: "loading" });

/** The record, or null while it is not read (loading, or the read failed). */
export function currentSettings(): GlobalSettings | null {
  return loaded(settings.get()) ?? null;
}

/** `currentSettings`, re-rendering the component when the record changes. */
export function useSettings(): GlobalSettings | null {
  return loaded(useStore(settings)) ?? null;
}

/** The back end's text of the last write when it failed; null once a write has been stored. */
export const writeError = new Store<string | null>(null);

/**
 * Reads the record from the back end into the store (at boot, and when the settings screen
 * retries a failed read). A failure is logged and kept in the store for the screen to show.
 */
export async function loadSettings(): Promise<GlobalSettings> {
  settings.set({ state: "loading" });
  try {
    const value = await invoke("get_settings");
    settings.set({ state: "ready", value });
    return value;
  } catch (e) {
    logShown(e);
    settings.set({ state: "error", message: errorText(e) });
    throw e;
  }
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
      const value = currentSettings();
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
  const current = currentSettings();
  if (!current) return Promise.reject(new Error("settings are not loaded"));
  settings.set({ state: "ready", value: change(current) });
  return scheduleWrite();
}

/** `updateSettings` for callers that leave a failure to the `writeError` notice. */
export function saveSettings(change: (current: GlobalSettings) => GlobalSettings): void {
  updateSettings(change).catch(() => undefined);
}
