// Runs world-book patterns off the page's thread. For each batch it first acknowledges, then
// answers each job as soon as it is decided, so that the page keeps every verdict reached
// before a runaway pattern.
import { patternMatches, type RegexJob } from "../play/worldBook";
import type { RegexBatch, RegexReply } from "./regexTester";

const scope = self as unknown as { onmessage: ((e: MessageEvent<RegexBatch>) => void) | null; postMessage(m: RegexReply): void };

scope.onmessage = (e) => {
  const { seq, text, jobs } = e.data;
  scope.postMessage({ seq, started: true });
  for (const job of jobs as RegexJob[]) scope.postMessage({ seq, index: job.index, matched: patternMatches(job.pattern, text) });
};
