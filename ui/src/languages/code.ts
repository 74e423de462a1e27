// The code of a translated language: the typed text, trimmed. It names the cache file, so the
// back end refuses "/", "\" and "."; the page refuses those before any call (in Chinese with the
// back end's own words), and refuses an empty code and the two built-in languages.
import { isBuiltInLanguage, t } from "../i18n";

export type CodeCheck = { ok: true; code: string } | { ok: false; reason: "empty" | "builtIn" | "path" };

export function checkLanguageCode(typed: string): CodeCheck {
  const code = typed.trim();
  if (code === "") return { ok: false, reason: "empty" };
  if (/[/\\.]/.test(code)) return { ok: false, reason: "path" };
  if (isBuiltInLanguage(code)) return { ok: false, reason: "builtIn" };
  return { ok: true, code };
}

/** The refusal of `typed` as the interface says it. */
export function codeRefusalText(reason: "empty" | "builtIn" | "path", typed: string): string {
  switch (reason) {
    case "empty":
      return t("settings.language.emptyCode");
    case "builtIn":
      return t("settings.language.builtInCode", { code: typed.trim() });
    case "path":
      return t("settings.language.pathCode");
  }
}
