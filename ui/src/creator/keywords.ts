// World-book keywords typed as one text.
import { parseTags } from "../assets/upload";

/**
 * `keywords` with the pieces of `typed` appended: split at "," and "，", each trimmed; empty
 * pieces and pieces already present (in the list or earlier in the text) dropped.
 */
export function addKeywords(keywords: readonly string[], typed: string): string[] {
  const out = [...keywords];
  const seen = new Set(keywords);
  for (const word of parseTags(typed)) {
    if (seen.has(word)) continue;
    seen.add(word);
    out.push(word);
  }
  return out;
}
