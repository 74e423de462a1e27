// Count fields of the editor. Every count the card holds is a u32, which the back end's strict
// reader takes only as an integer from 0 to 4294967295.

export const U32_MAX = 4294967295;

/**
 * The count typed into a number field: blank gives 0; text that is no finite number (by
 * `Number`, so "0x10" is 16 and "1e3" is 1000) gives `fallback`, the key's new-card value. Any
 * number is then cut toward zero and clamped to the u32 range, so the card always saves.
 */
export function parseCount(text: string, fallback: number): number {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  const n = Number(trimmed);
  if (!Number.isFinite(n)) return fallback;
  return Math.min(U32_MAX, Math.max(0, Math.trunc(n)));
}

export function isU32(v: unknown): v is number {
  return typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= U32_MAX;
}
