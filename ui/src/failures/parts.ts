// Back-end texts as their fixed parts (failures/texts.gen.ts): filling their holes, and reading a
// text back into the holes' contents.

/** A text's fixed parts, in order, with one hole between each two. */
export type Parts = readonly [string, ...string[]];

/** `parts` with its holes filled by `values`, in order. */
export function fill(parts: Parts, ...values: readonly (string | number)[]): string {
  let text = parts[0];
  for (let i = 1; i < parts.length; i++) text += String(values[i - 1] ?? "") + parts[i];
  return text;
}

/**
 * The holes' contents when `text` is `parts` filled in, else null. Each hole but the last ends
 * where the next part first follows; the last takes everything up to the final part, so a hole
 * holding a body or a cause may hold any text. A text without holes must match exactly.
 */
export function holes(text: string, parts: Parts): string[] | null {
  if (!text.startsWith(parts[0])) return null;
  if (parts.length === 1) return text === parts[0] ? [] : null;
  const found: string[] = [];
  let at = parts[0].length;
  for (let i = 1; i < parts.length; i++) {
    const part = parts[i]!;
    const end = i === parts.length - 1 ? text.length - part.length : text.indexOf(part, at);
    if (end < at || !text.startsWith(part, end)) return null;
    found.push(text.slice(at, end));
    at = end + part.length;
  }
  return found;
}
