// World-book entries: made with their new-entry values, then found, replaced and deleted by id.
import { regexJobs, selectWorldBook, type RegexJob } from "../play/worldBook";
import type { WorldBookEntry } from "../records/records.gen";
import { choicesWith } from "./lists";

export const TRIGGER_AREAS = ["system", "user", "ai"] as const;
export const MODES = ["or", "and"] as const;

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
  return choicesWith(MODES, current);
}

// The test button judges the entry alone, whatever its `enabled`, by the play library's rule:
// its pattern when it has one (run in the budgeted worker), else its keywords and mode.
const asTested = (entry: WorldBookEntry): WorldBookEntry => ({ ...entry, enabled: true });

/** The pattern the test must run for the entry, if any. */
export function testJobs(entry: WorldBookEntry): RegexJob[] {
  return regexJobs([asTested(entry)]);
}

/** Whether the entry fires for the test text, given the verdicts of `testJobs`. */
export function testFires(entry: WorldBookEntry, text: string, verdicts: ReadonlyMap<number, boolean>): boolean {
  return selectWorldBook([asTested(entry)], text, verdicts).length > 0;
}
