// The language screen's state, kept while the page lives: the cached languages as last listed,
// and the one translation that may run at a time (it cannot be stopped, so leaving the screen
// does not end it, and coming back shows its progress or its outcome).
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { applyLanguage, language } from "../i18n";
import { flatten } from "../i18n/flatten";
import { zhCN } from "../i18n/zh-CN";
import { logShown, logWarn } from "../log";
import { loadCachedPack } from "../languages/cached";
import { translateLanguage, type TranslateOutcome } from "../languages/translate";
import { Store, type Loadable } from "./store";

export const cachedLanguages = new Store<Loadable<string[]>>({ state: "loading" });

export async function refreshCachedLanguages(): Promise<void> {
  try {
    cachedLanguages.set({ state: "ready", value: await invoke("list_cached_languages") });
  } catch (e) {
    logShown(e);
    cachedLanguages.set({ state: "error", message: errorText(e) });
  }
}

export type Translation = { code: string; running: true; done: number; total: number } | { code: string; running: false; outcome: TranslateOutcome };

export const translation = new Store<Translation | null>(null);

/**
 * Translates zh-CN into `code` (already checked), then lists the cached languages again. A new
 * pack of the language in use is shown at once. The outcome is shown last, when the screen above
 * it has settled. Ignored while a translation runs.
 */
export async function startTranslation(code: string): Promise<void> {
  if (translation.get()?.running) return;
  translation.set({ code, running: true, done: 0, total: 0 });
  const outcome = await translateLanguage(code, flatten(zhCN), (done, total) => translation.set({ code, running: true, done, total }));
  if (!outcome.ok) {
    logShown(outcome.error);
    if (outcome.restoreError !== null) logShown(outcome.restoreError);
  }
  if (outcome.ok && language.get().code === code) {
    // Should the new pack not read back, the one on screen stays; the list offers it again.
    await loadCachedPack(code).then(
      (pack) => applyLanguage(code, pack),
      () => logWarn("a new pack of the interface language in use could not be read back"),
    );
  }
  await refreshCachedLanguages();
  translation.set({ code, running: false, outcome });
}
