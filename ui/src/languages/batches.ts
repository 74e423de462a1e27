// The flattened source pack cut into the batches `ai_translate` takes, in key order.
import type { Flat } from "../i18n/flatten";

const BATCH_SIZE = 40;

export function batches(flat: Flat): Flat[] {
  const out: Flat[] = [];
  let current: Flat = {};
  let count = 0;
  for (const [key, value] of Object.entries(flat)) {
    current[key] = value;
    if (++count === BATCH_SIZE) {
      out.push(current);
      current = {};
      count = 0;
    }
  }
  if (count > 0) out.push(current);
  return out;
}
