// Language packs as flat objects: the nested names joined with "." (shipped pack keys never hold
// "."), the values texts. A cached pack is laid over a complete base pack, which fills every gap.

export type Flat = Record<string, string>;

type Tree = { readonly [key: string]: string | Tree };

/** The pack's texts under their joined names, in the pack's own order. */
export function flatten(pack: Tree): Flat {
  const out: Flat = {};
  const walk = (node: Tree, prefix: string) => {
    for (const [key, value] of Object.entries(node)) {
      if (typeof value === "string") out[prefix + key] = value;
      else walk(value, `${prefix}${key}.`);
    }
  };
  walk(pack, "");
  return out;
}

/**
 * `base` with every text that `flat` gives for one of its text keys replaced. Keys `base` lacks,
 * values that are not texts, and paths that clash with its shape (a text where an object stands,
 * or a name below a text) are ignored. `base` itself is not changed.
 */
export function layOver<T extends Tree>(base: T, flat: Readonly<Record<string, unknown>>): T {
  const out = structuredClone(base) as Record<string, string | Tree>;
  for (const [key, value] of Object.entries(flat)) {
    if (typeof value !== "string") continue;
    const names = key.split(".");
    const last = names.pop()!;
    let node: Record<string, string | Tree> | undefined = out;
    for (const name of names) {
      const next: string | Tree | undefined = Object.hasOwn(node, name) ? node[name] : undefined;
      node = typeof next === "object" ? (next as Record<string, string | Tree>) : undefined;
      if (!node) break;
    }
    if (node && Object.hasOwn(node, last) && typeof node[last] === "string") node[last] = value;
  }
  return out as T;
}
