// The generated table itself is checked against the back end's by a C++ test; here, that the
// page's reply knowledge fits it.
import { describe, expect, it } from "vitest";
import { JSON_TEXT_REPLIES } from "../../src/bridge/commands";
import { COMMAND_TABLE } from "../../src/bridge/commands.gen";

describe("command table", () => {
  const rows = Object.entries(COMMAND_TABLE);
  const count = (pred: (name: string, reply: string) => boolean) => rows.filter(([n, r]) => pred(n, r.reply)).length;

  it("has 47 commands: 14 texts holding JSON, 14 plain texts, 7 JSON values, 12 nulls", () => {
    expect(rows).toHaveLength(47);
    expect(count((n, r) => r === "text" && JSON_TEXT_REPLIES.has(n as never))).toBe(14);
    expect(count((n, r) => r === "text" && !JSON_TEXT_REPLIES.has(n as never))).toBe(14);
    expect(count((_, r) => ["list", "record", "number", "boolean"].includes(r))).toBe(7);
    expect(count((_, r) => r === "null")).toBe(12);
  });
});
