// Runs world-book patterns off the page's thread. Each batch is acknowledged first. In a plain
// batch the verdicts go back together (and in parts, should the batch run long); in a careful
// batch each verdict goes back at once, so that the page keeps every one reached before a
// runaway pattern and knows which pattern ran away.
import { compilePattern } from "../play/worldBook";
import type { RegexBatch, RegexReply } from "./regexTester";

/** A plain batch sends what it has after this long. */
const FLUSH_MS = 50;

/** Patterns compiled so far (null: does not compile); a card's patterns come again every turn. */
const compiled = new Map<string, RegExp | null>();

function matches(pattern: string, text: string): boolean {
  let re = compiled.get(pattern);
  if (re === undefined) compiled.set(pattern, (re = compilePattern(pattern)));
  return re !== null && re.test(text);
}

const scope = self as unknown as { onmessage: ((e: MessageEvent<RegexBatch>) => void) | null; postMessage(m: RegexReply): void };

scope.onmessage = (e) => {
  const { seq, text, jobs, careful } = e.data;
  scope.postMessage({ seq, started: true });
  let verdicts: [number, boolean][] = [];
  let flushed = performance.now();
  for (const job of jobs) {
    verdicts.push([job.index, matches(job.pattern, text)]);
    if (careful || performance.now() - flushed >= FLUSH_MS) {
      scope.postMessage({ seq, verdicts });
      verdicts = [];
      flushed = performance.now();
    }
  }
  if (verdicts.length > 0) scope.postMessage({ seq, verdicts });
};
