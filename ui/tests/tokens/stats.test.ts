import { describe, expect, it } from "vitest";
import type { ChatMessage, MessageRole } from "../../src/records/chat";
import { formatCost, tokenCost, tokenTotals, UncoveredTurn, type TokenCounts } from "../../src/tokens/stats";
import { message as storedMessage } from "../support/cards";

const message = (role: MessageRole, usage: [number, number] | null): ChatMessage =>
  storedMessage(role, "", { tokenUsage: usage && { inputTokens: usage[0], outputTokens: usage[1], cachedTokens: null } });

const history = [
  message("user", [0, 0]),
  message("assistant", [1200, 340]),
  message("user", [0, 0]),
  message("assistant", [1800, 410]),
  message("system", [99, 99]),
  message("assistant", null),
];

describe("token statistics", () => {
  it.each([
    ["an empty history (a new game)", [], null, [0, 0]],
    ["assistant replies only", history, null, [3000, 750]],
    ["plus the finished turn not yet reloaded", history, { inputTokens: 2000, outputTokens: 500 }, [5000, 1250]],
  ] as const)("%s", (_, h, pending, [input, output]) => {
    expect(tokenTotals(h, pending)).toEqual({ inputTokens: input, outputTokens: output });
  });

  it.each([
    [{ inputTokens: 3000, outputTokens: 750 }, 2.5, 10, "0.0150"],
    [{ inputTokens: 1_000_000, outputTokens: 1_000_000 }, 2.5, 10, "12.5000"],
    [{ inputTokens: 1, outputTokens: 0 }, 2.5, 10, "0.0000"],
    [{ inputTokens: 3000, outputTokens: 750 }, 0, 0, "0.0000"],
  ])("%j at %d and %d per million costs %s", (counts, input, output, text) => {
    expect(formatCost(tokenCost(counts, { inputPricePerMillion: input, outputPricePerMillion: output }))).toBe(text);
  });
});

describe("the finished turn's counts", () => {
  const done: TokenCounts = { inputTokens: 2000, outputTokens: 500 };
  const before = history.slice(0, 2);
  const reloaded = history.slice(0, 4);
  type Step = [active: boolean, done: TokenCounts | null, history: readonly ChatMessage[], counted: TokenCounts | null];

  it.each<[string, Step[]]>([
    [
      "count from the done event until the reload brings the reply",
      [
        [false, null, before, null],
        [true, null, before, null],
        [true, done, before, done],
        [true, done, before, done],
        [true, done, reloaded, null],
        [false, done, reloaded, null],
      ],
    ],
    [
      "a turn that ends without a new reply stops counting",
      [
        [true, done, before, done],
        [false, done, before, null],
      ],
    ],
    [
      "the next turn's counts start over",
      [
        [true, done, before, done],
        [false, done, reloaded, null],
        [true, null, reloaded, null],
        [true, { ...done }, reloaded, done],
      ],
    ],
  ])("%s", (_, steps) => {
    const uncovered = new UncoveredTurn();
    expect(steps.map(([active, d, h]) => uncovered.counts({ active, done: d }, h))).toEqual(steps.map((s) => s[3]));
  });
});
