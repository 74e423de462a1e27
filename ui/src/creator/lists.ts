// Edits of a card's lists by identifier: the other elements keep their place and identity.

/** `list` with every element whose `key` is `id` replaced by `change(element)`. */
export function updateById<T, K extends keyof T>(list: readonly T[], key: K, id: T[K], change: (item: T) => T): T[] {
  return list.map((item) => (item[key] === id ? change(item) : item));
}

/** `list` without the elements whose `key` is `id`. */
export function removeById<T, K extends keyof T>(list: readonly T[], key: K, id: T[K]): T[] {
  return list.filter((item) => item[key] !== id);
}

/** `list` with the element at `from` moved to index `to` (clamped into the list). */
export function moveItem<T>(list: readonly T[], from: number, to: number): T[] {
  const out = [...list];
  if (from < 0 || from >= out.length) return out;
  const [item] = out.splice(from, 1);
  out.splice(Math.max(0, Math.min(to, out.length)), 0, item!);
  return out;
}

/** Whether `value` is one of the `known` texts. */
export function isOneOf<T extends string>(known: readonly T[], value: string): value is T {
  return (known as readonly string[]).includes(value);
}

/** The choices of a select: the known values, then the stored one when it is another text. */
export function choicesWith(known: readonly string[], current: string): string[] {
  return isOneOf(known, current) ? [...known] : [...known, current];
}
