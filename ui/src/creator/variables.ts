// Custom variables and the variable inserter's catalogue.
import type { CustomVariable, RpCard } from "../records/records.gen";

/** A new variable, its texts trimmed; null when the trimmed name is empty. */
export function newVariable(id: string, name: string, description: string): CustomVariable | null {
  const trimmed = name.trim();
  if (trimmed === "") return null;
  return { id, name: trimmed, description: description.trim() };
}

/** The protagonist facts offered as ready-made "主角_" variables. */
const PROTAGONIST_FACTS = ["姓名", "年龄", "性别", "外貌", "性格", "职业", "种族", "出身", "特殊能力", "背景故事", "目标", "弱点"];

/** The current character's variables. */
const CHARACTER_FACTS = ["姓名", "性格", "外貌", "关系"];

/** A card variable's placeholder. */
export const customToken = (name: string) => `{{自定义_${name}}}`;

interface CatalogueItem {
  token: string;
  label: string;
}

type CategoryId = "fields" | "protagonist" | "character" | "custom";

interface Category {
  id: CategoryId;
  items: CatalogueItem[];
}

/** The inserter's categories; a category without items is left out. */
export function variableCatalogue(card: Pick<RpCard, "playerCustomFields" | "customVariables">): Category[] {
  const categories: Category[] = [
    {
      id: "fields",
      items: card.playerCustomFields.map((f) => ({ token: `{{主角_${f.fieldName}}}`, label: f.fieldName })),
    },
    { id: "protagonist", items: PROTAGONIST_FACTS.map((f) => ({ token: `{{主角_${f}}}`, label: f })) },
    { id: "character", items: CHARACTER_FACTS.map((f) => ({ token: `{{角色_${f}}}`, label: f })) },
    {
      id: "custom",
      items: (card.customVariables ?? []).map((v) => ({ token: customToken(v.name), label: v.description || v.name })),
    },
  ];
  return categories.filter((c) => c.items.length > 0);
}

/**
 * `text` with `insert` put in place of the UTF-16 range [start, end) (a caret when equal), and
 * the caret after it. The text is cut at code points: an offset inside a surrogate pair moves
 * past the pair, so no lone surrogate is ever made.
 */
export function insertAt(text: string, start: number, end: number, insert: string): { text: string; caret: number } {
  const points = Array.from(text);
  const pointIndex = (offset: number): number => {
    let units = 0;
    for (let i = 0; i < points.length; i++) {
      if (units >= offset) return i;
      units += points[i]!.length;
    }
    return points.length;
  };
  const from = pointIndex(Math.min(start, end));
  const to = Math.max(from, pointIndex(Math.max(start, end)));
  const before = points.slice(0, from).join("");
  const out = before + insert + points.slice(to).join("");
  return { text: out, caret: before.length + insert.length };
}
