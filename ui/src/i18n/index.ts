// Interface texts. `t(key, params)` looks a text up in the current pack, falls back to the
// Chinese pack (the complete one), and fills "{name}" placeholders from `params`.
import { Store } from "../stores/store";
import { enUS } from "./en-US";
import type { Pack, TextKey } from "./pack";
import { zhCN } from "./zh-CN";

export type { Pack, TextKey } from "./pack";

export const BUILT_IN_PACKS: Readonly<Record<string, Pack>> = { "zh-CN": zhCN, "en-US": enUS };
export const DEFAULT_LANGUAGE = "zh-CN";

interface Language {
  code: string;
  pack: Pack;
  /** What dates and numbers are formatted for (`formatLocale` of the code). */
  locale: string;
}

/** The language in use; components re-render when it changes. */
export const language = new Store<Language>({ code: DEFAULT_LANGUAGE, pack: zhCN, locale: DEFAULT_LANGUAGE });

/**
 * The locale tag for Intl formatting in the language `code`. A translated language's code is
 * the name the user typed ("日本語", "测试语"), which Intl refuses with a RangeError: zh-CN stands in.
 */
export function formatLocale(code: string): string {
  try {
    return Intl.getCanonicalLocales(code)[0] ?? DEFAULT_LANGUAGE;
  } catch {
    return DEFAULT_LANGUAGE;
  }
}

/** Switches to a pack (a built-in one, or one laid over zh-CN by the caller). */
export function applyLanguage(code: string, pack: Pack): void {
  language.set({ code, pack, locale: formatLocale(code) });
  if (typeof document !== "undefined") document.documentElement.lang = code;
}

function lookup(pack: unknown, key: string): string | undefined {
  let node = pack;
  for (const part of key.split(".")) {
    if (typeof node !== "object" || node === null) return undefined;
    node = (node as Record<string, unknown>)[part];
  }
  return typeof node === "string" ? node : undefined;
}

function fill(text: string, params?: Readonly<Record<string, string | number>>): string {
  if (!params) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

export function t(key: TextKey, params?: Readonly<Record<string, string | number>>): string {
  const text = lookup(language.get().pack, key) ?? lookup(zhCN, key) ?? key;
  return fill(text, params);
}
