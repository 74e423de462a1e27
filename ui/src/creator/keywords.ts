// World-book keywords typed as one text.

/**
 * `keywords` with the pieces of `typed` appended: split at "," and "，", each trimmed; empty
 * pieces and pieces already present (in the list or earlier in the text) dropped.
 */
export function addKeywords(keywords: readonly string[], typed: string): string[] {
  const out = [...keywords];
  const seen = new Set(keywords);
  for (const piece of typed.split(/[,，]/)) {
    const word = piece.trim();
    if (word === "" || seen.has(word)) continue;
    seen.add(word);
    out.push(word);
  }
  return out;
}
