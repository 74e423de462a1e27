// World-book selection. Keyword entries are decided here; the regular-expression part is a
// separate step (`regexJobs` → verdicts) so that patterns can be run where a runaway one cannot
// stall the page, and the verdicts are then folded in by `selectWorldBook`.
import type { WorldBookEntry } from "../records/records.gen";

/** Messages of the history that go into the scan text. */
const SCAN_MESSAGES = 6;

/** The last six history contents and the input, joined with single spaces. */
export function scanText(history: readonly { content: string }[], input: string): string {
  return [...history.slice(-SCAN_MESSAGES).map((m) => m.content), input].join(" ");
}

const usesRegex = (e: WorldBookEntry) => e.regexEnabled && e.regexPattern !== "";

export interface RegexJob {
  /** The entry's position in the card's list. */
  index: number;
  pattern: string;
}

/** The enabled entries that a regular expression decides, in list order. */
export function regexJobs(entries: readonly WorldBookEntry[]): RegexJob[] {
  const jobs: RegexJob[] = [];
  entries.forEach((e, index) => {
    if (e.enabled && usesRegex(e)) jobs.push({ index, pattern: e.regexPattern });
  });
  return jobs;
}

/** `pattern` with no flags, or null when it does not compile. */
export function compilePattern(pattern: string): RegExp | null {
  try {
    return new RegExp(pattern);
  } catch {
    return null;
  }
}

/** Whether `pattern` matches somewhere in `text`; a pattern that does not compile never does. */
export function patternMatches(pattern: string, text: string): boolean {
  return compilePattern(pattern)?.test(text) ?? false;
}

function keywordsFire(e: WorldBookEntry, text: string): boolean {
  if (e.keywords.length === 0) return false;
  return e.mode === "or" ? e.keywords.some((k) => text.includes(k)) : e.keywords.every((k) => text.includes(k));
}

/**
 * The entries that fire for `text`, highest `priority` first (list order among equals).
 * `verdicts` holds the outcome of each regex job by entry index; a job without a verdict (one
 * that ran past its budget) counts as not fired.
 */
export function selectWorldBook(entries: readonly WorldBookEntry[], text: string, verdicts: ReadonlyMap<number, boolean>): WorldBookEntry[] {
  const fired: { e: WorldBookEntry; i: number }[] = [];
  entries.forEach((e, i) => {
    if (!e.enabled) return;
    if (usesRegex(e) ? verdicts.get(i) === true : keywordsFire(e, text)) fired.push({ e, i });
  });
  fired.sort((a, b) => b.e.priority - a.e.priority || a.i - b.i);
  return fired.map((f) => f.e);
}
