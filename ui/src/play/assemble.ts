// The message list of one request, from the open card, the history before the input, the
// input, the player's answers and the memory lists. World-book patterns run in the worker.
import { selectMemories } from "./memories";
import { buildRequest, buildSystemText } from "./prompt";
import type { Answers } from "./template";
import { regexJobs, scanText, selectWorldBook } from "./worldBook";
import type { ChatCompletionMessage, ChatMessage, MemoryLists, RpCard } from "../records/records.gen";
import type { RegexRun, RegexTester } from "../workers/regexTester";

export interface PromptParts {
  card: RpCard;
  /** The history that precedes the input, oldest first. */
  history: readonly ChatMessage[];
  input: string;
  answers: Answers;
  memories: MemoryLists;
}

export interface Assembled {
  messages: ChatCompletionMessage[];
  /** The regex run, for its warnings. */
  regex: RegexRun | null;
}

/** What assembling needs of the world-book worker. */
export type PatternRunner = Pick<RegexTester, "run">;

export async function assembleRequest(p: PromptParts, tester: PatternRunner): Promise<Assembled> {
  const text = scanText(p.history, p.input);
  const jobs = regexJobs(p.card.worldBooks);
  const regex = jobs.length > 0 ? await tester.run(jobs, text) : null;
  const worldBook = selectWorldBook(p.card.worldBooks, text, regex?.verdicts ?? new Map());
  const system = buildSystemText({ card: p.card, answers: p.answers, memories: selectMemories(p.memories, p.card), worldBook });
  return { messages: buildRequest(system, p.history, p.card.settings.contextHistoryRounds, p.input), regex };
}
