// Interface texts. `t(key, params)` looks a text up in the current pack, falls back to the
// Chinese pack (the complete one), makes its plural choices (choosePlurals) and fills "{name}"
// placeholders from `params`.
import { Store } from "../stores/store";
import type { Pack, TextKey } from "./pack";
import { zhCN } from "./zh-CN";

export type { Pack, TextKey } from "./pack";

export const DEFAULT_LANGUAGE = "zh-CN";

// The built-in packs. zh-CN is in the main bundle (it is the default and what every other pack
// falls back to); English is a chunk of its own, fetched from the embedded page when first used.
const BUILT_IN_PACKS: Readonly<Record<string, () => Promise<Pack>>> = {
  "zh-CN": () => Promise.resolve(zhCN),
  "en-US": () => import("./en-US").then((m) => m.enUS),
};

export const isBuiltInLanguage = (code: string): boolean => Object.hasOwn(BUILT_IN_PACKS, code);

/** The built-in pack of `code`, or undefined when `code` names no built-in language. */
export function builtInPack(code: string): Promise<Pack> | undefined {
  return isBuiltInLanguage(code) ? BUILT_IN_PACKS[code]!() : undefined;
}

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

export type Params = Readonly<Record<string, string | number>>;

/** One piece of a filled text: the pack's own words, or a parameter's value. */
export interface TextPart {
  text: string;
  param: boolean;
}

// One rule set per locale: making one costs far more than asking it.
const pluralRules = new Map<string, Intl.PluralRules>();

const PLURAL = /\{(\w+), plural,((?:\s*(?:=\d+|zero|one|two|few|many|other)\s*\{[^{}]*\})+)\s*\}/g;

/**
 * `text` with each plural choice made for `locale`: "{count, plural, one {# card} other {# cards}}"
 * takes the form of the number `params.count`'s plural category (Intl.PluralRules; an exact
 * "=0" first, "other" when its category is missing), "#" standing for the number. A choice
 * whose parameter is no number stays as written.
 */
export function choosePlurals(text: string, params: Params | undefined, locale: string): string {
  if (!params || !text.includes(", plural,")) return text;
  return text.replace(PLURAL, (whole, name: string, cases: string) => {
    const value = Object.prototype.hasOwnProperty.call(params, name) ? params[name] : undefined;
    if (typeof value !== "number") return whole;
    const forms = new Map([...cases.matchAll(/(=\d+|\w+)\s*\{([^{}]*)\}/g)].map((m) => [m[1]!, m[2]!]));
    let rules = pluralRules.get(locale);
    if (!rules) pluralRules.set(locale, (rules = new Intl.PluralRules(locale)));
    const form = forms.get(`=${value}`) ?? forms.get(rules.select(value)) ?? forms.get("other");
    return form === undefined ? whole : form.replace(/#/g, String(value));
  });
}

/** The text of `key` (as t() finds it) cut at its placeholders, each filled from `params`. */
export function textParts(key: TextKey, params?: Params): TextPart[] {
  const { pack, locale } = language.get();
  const found = lookup(pack, key);
  const text = choosePlurals(found ?? lookup(zhCN, key) ?? key, params, found === undefined ? DEFAULT_LANGUAGE : locale);
  if (!params) return [{ text, param: false }];
  const parts: TextPart[] = [];
  let last = 0;
  for (const m of text.matchAll(/\{(\w+)\}/g)) {
    const name = m[1]!;
    if (!Object.prototype.hasOwnProperty.call(params, name)) continue;
    if (m.index > last) parts.push({ text: text.slice(last, m.index), param: false });
    parts.push({ text: String(params[name]), param: true });
    last = m.index + m[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last), param: false });
  return parts;
}

export function t(key: TextKey, params?: Params): string {
  return textParts(key, params)
    .map((p) => p.text)
    .join("");
}
