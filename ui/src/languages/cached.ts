// Using and deleting interface languages. A cached pack is read, parsed, and laid over zh-CN,
// which fills every text the pack lacks; the page then shows it and stores its code as the
// settings' `language`. Deleting the language in use returns the page to zh-CN.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { isolate } from "../format";
import { applyLanguage, builtInPack, DEFAULT_LANGUAGE, language, t, type Pack } from "../i18n";
import { layOver } from "../i18n/flatten";
import { zhCN } from "../i18n/zh-CN";
import { logWarn } from "../log";
import { currentSettings, saveSettings } from "../stores/settings";

/** The cached pack of `code` over zh-CN. Rejects with the back end's error, or ours when the pack is no JSON object. */
export async function loadCachedPack(code: string): Promise<Pack> {
  const text = await invoke("get_cached_translation", { lang: code });
  let flat: unknown;
  try {
    flat = JSON.parse(text);
  } catch (e) {
    throw new Error(t("settings.language.badPack", { code: isolate(code), reason: errorText(e) }));
  }
  if (typeof flat !== "object" || flat === null || Array.isArray(flat)) throw new Error(t("settings.language.notObject", { code: isolate(code) }));
  return layOver(zhCN, flat as Record<string, unknown>);
}

function use(code: string, pack: Pack): void {
  applyLanguage(code, pack);
  if (currentSettings()?.language !== code) saveSettings((s) => ({ ...s, language: code }));
}

/** Shows a built-in or a cached language and stores the choice. Rejects (changing nothing) when a cached pack cannot be read. */
export async function chooseLanguage(code: string): Promise<void> {
  use(code, await (builtInPack(code) ?? loadCachedPack(code)));
}

/** Deletes a cached language; when it is the one in use (or stored), the page returns to zh-CN. */
export async function deleteLanguage(code: string): Promise<void> {
  await invoke("delete_language_cache", { lang: code });
  if (language.get().code === code || currentSettings()?.language === code) use(DEFAULT_LANGUAGE, zhCN);
}

/** Boot: shows the stored language. A cached one that cannot be read leaves zh-CN, with a warning in the log. */
export async function bootLanguage(code: string): Promise<void> {
  const builtIn = builtInPack(code);
  if (builtIn) return applyLanguage(code, await builtIn);
  try {
    applyLanguage(code, await loadCachedPack(code));
  } catch {
    // The reason names the language, which is a setting: not logged.
    logWarn(`the stored interface language's cached pack could not be read or parsed; showing ${DEFAULT_LANGUAGE}`);
  }
}
