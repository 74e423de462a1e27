// The code of a translated language: the typed text, trimmed. It names the cache file, so the
// back end refuses "/", "\" and "."; the page refuses those before any call, with the back end's
// own text, and refuses an empty code and the two built-in languages with its own.
import { BUILT_IN_PACKS } from "../i18n";

export type CodeCheck = { ok: true; code: string } | { ok: false; reason: "empty" | "builtIn" | "path"; text?: string };

/** The back end's text for a code holding a path separator or a full stop. */
export const PATH_CODE_TEXT = "语言代码不能包含路径分隔符或点号";

export function checkLanguageCode(typed: string): CodeCheck {
  const code = typed.trim();
  if (code === "") return { ok: false, reason: "empty" };
  if (/[/\\.]/.test(code)) return { ok: false, reason: "path", text: PATH_CODE_TEXT };
  if (Object.hasOwn(BUILT_IN_PACKS, code)) return { ok: false, reason: "builtIn" };
  return { ok: true, code };
}
