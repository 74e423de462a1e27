// The shape of a language pack (the Chinese pack's, with texts for leaves) and its key paths.
import type { zhCN } from "./zh-CN";

type Texts<T> = { [K in keyof T]: T[K] extends string ? string : Texts<T[K]> };

export type Pack = Texts<typeof zhCN>;

type Paths<T, P extends string = ""> = {
  [K in keyof T & string]: T[K] extends string ? `${P}${K}` : Paths<T[K], `${P}${K}.`>;
}[keyof T & string];

/** A text's key: the nested names joined with ".", such as "cards.title". */
export type TextKey = Paths<Pack>;
