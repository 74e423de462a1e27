// World-book entries: made with their new-entry values, then found, replaced and deleted by id.
import type { WorldBookEntry } from "../records/card";
import { choicesWith } from "./lists";

export const TRIGGER_AREAS = ["system", "user", "ai"] as const;

export function newEntry(worldBookId: string): WorldBookEntry {
  return {
    worldBookId,
    enabled: true,
    keywords: [],
    triggerAreas: ["user", "ai"],
    mode: "or",
    priority: 50,
    regexEnabled: false,
    regexPattern: "",
    content: "",
  };
}

/** Switches an area off (removing it) or on (appending it: areas keep the order of switching). */
export function toggleArea(areas: readonly string[], area: string): string[] {
  return areas.includes(area) ? areas.filter((a) => a !== area) : [...areas, area];
}

/** The modes offered: "or", "and", and the entry's own mode when it is another text. */
export function modeOptions(current: string): string[] {
  return choicesWith(["or", "and"], current);
}
