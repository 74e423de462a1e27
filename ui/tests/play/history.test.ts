import { describe, expect, it } from "vitest";
import { reconcile, tailOffset, withTail } from "../../src/play/history";
import { message } from "../support/cards";

const ids = (ms: readonly { messageId: string }[] | null) => ms && ms.map((m) => m.messageId);

describe("history reload", () => {
  const loaded = Array.from({ length: 12 }, (_, i) => message(i % 2 ? "assistant" : "user", `c${i}`, { messageId: `id${i}` }));
  const offset = tailOffset(loaded);

  it.each([
    [
      "a turn appends two",
      loaded.slice(offset).concat([message("user", "u", { messageId: "n1" }), message("assistant", "a", { messageId: "n2" })]),
      [...ids(loaded)!, "n1", "n2"],
    ],
    [
      "a regeneration replaces the newest reply",
      [...loaded.slice(offset, -1), message("assistant", "r", { messageId: "r1" })],
      [...ids(loaded.slice(0, -1))!, "r1"],
    ],
    ["a failed turn stores nothing", loaded.slice(offset), ids(loaded)],
    ["a tail that starts elsewhere does not fit", [message("user", "x", { messageId: "elsewhere" })], null],
    ["an empty tail does not fit", [], null],
    ["a tail shifted by an earlier removal does not fit", loaded.slice(offset + 1), null],
  ])("%s", (_name, tail, want) => {
    expect(ids(withTail(loaded, offset, tail))).toEqual(want);
  });

  it("unchanged messages keep their objects; an edited one is replaced", () => {
    const fresh = loaded.map((m) => ({ ...m }));
    fresh[3] = { ...fresh[3]!, content: "edited", isEdited: true };
    const out = reconcile(loaded, fresh);
    expect(out.map((m, i) => m === loaded[i])).toEqual(loaded.map((_, i) => i !== 3));
    expect(
      reconcile(
        loaded,
        loaded.map((m) => ({ ...m })),
      ),
    ).toBe(loaded);
  });
});
