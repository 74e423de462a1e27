import { describe, expect, it } from "vitest";
import type { ChatMessage, MessageRole } from "../../src/records/records.gen";
import { formatCost, tokenCost, tokenTotals } from "../../src/tokens/stats";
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
