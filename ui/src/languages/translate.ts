// Translating the interface into one language through the default model. The batches go one
// after another through `ai_translate`, each sent only after the previous reply was merged; the
// merged pack is then saved once. Every `ai_translate` call overwrites the language's cache file
// with its own batch, so a failure part-way (or of the final save) would leave a fragment where
// the previous pack was: the previous text is read first and saved back (or, for a language that
// had no pack, the fragment is deleted) before the error is reported.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import type { Flat } from "../i18n/flatten";
import { batches } from "./batches";

/** A finished translation says how many of the source's texts the saved pack holds. */
export type TranslateOutcome = { ok: true; translated: number; total: number } | { ok: false; error: string; restoreError: string | null };

/**
 * How many of the source's texts `pack` translates: its keys that name a source text and hold a
 * text, the ones a pack laid over zh-CN replaces. Every other text stays in Chinese.
 */
export function translatedCount(source: Flat, pack: Readonly<Record<string, unknown>>): number {
  let n = 0;
  for (const key of Object.keys(source)) if (Object.hasOwn(pack, key) && typeof pack[key] === "string") n++;
  return n;
}

export async function translateLanguage(code: string, source: Flat, onProgress: (done: number, total: number) => void): Promise<TranslateOutcome> {
  let kept: string | null = null;
  try {
    const cached = await invoke("list_cached_languages");
    if (cached.includes(code)) kept = await invoke("get_cached_translation", { lang: code });
  } catch (e) {
    return { ok: false, error: errorText(e), restoreError: null };
  }

  const parts = batches(source);
  const merged: Record<string, unknown> = {};
  let written = false;
  const fail = async (e: unknown): Promise<TranslateOutcome> => {
    let restoreError: string | null = null;
    try {
      if (kept !== null) await invoke("save_translation_cache", { lang: code, translationsJson: kept });
      else if (written) await invoke("delete_language_cache", { lang: code });
    } catch (r) {
      restoreError = errorText(r);
    }
    return { ok: false, error: errorText(e), restoreError };
  };

  onProgress(0, parts.length);
  for (const [i, part] of parts.entries()) {
    try {
      const reply = await invoke("ai_translate", { textsJson: JSON.stringify(part), targetLang: code });
      if (typeof reply === "object" && reply !== null && !Array.isArray(reply)) Object.assign(merged, reply);
      written = true;
    } catch (e) {
      return fail(e);
    }
    onProgress(i + 1, parts.length);
  }
  try {
    await invoke("save_translation_cache", { lang: code, translationsJson: JSON.stringify(merged) });
  } catch (e) {
    return fail(e);
  }
  return { ok: true, translated: translatedCount(source, merged), total: Object.keys(source).length };
}
