// The world-book entry's test button: applies the entry's rule to the typed test text alone.
import type { WorldBookEntry } from "../../records/card";

export function EntryTest(_: { entry: WorldBookEntry }) {
  return null;
}
