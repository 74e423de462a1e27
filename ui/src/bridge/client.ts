// The page's one way to call the back end. Arguments are checked against the command table
// before anything is sent; a bad argument is a bug in the page and throws at once.
import { commandRow, JSON_TEXT_REPLIES, type ArgsOf, type CommandName, type Replies } from "./commands";
import { BridgeError, errorText } from "../errors";
import { post } from "./primitive";

type ArgList<C extends CommandName> = keyof ArgsOf<C> extends never ? [] : [args: ArgsOf<C>];

/**
 * Calls `cmd`. Resolves with the reply decoded by its kind (texts holding JSON parsed again);
 * rejects with a `BridgeError` holding the back end's error text. Answers arrive in the order the
 * back end finishes them, not the order of the calls.
 */
export async function invoke<C extends CommandName>(cmd: C, ...rest: ArgList<C>): Promise<Replies[C]> {
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  checkArgs(cmd, args);
  const value = await post(cmd, args);
  if (!JSON_TEXT_REPLIES.has(cmd)) return value as Replies[C];
  try {
    return JSON.parse(value as string) as Replies[C];
  } catch (e) {
    throw new BridgeError(cmd, errorText(e));
  }
}

/** Throws a TypeError naming the first argument that the back end would refuse or misread. */
function checkArgs(cmd: CommandName, args: Record<string, unknown>): void {
  const fail = (key: string, want: string) => {
    throw new TypeError(`${cmd}: argument ${key} must be ${want}`);
  };
  for (const [key, type] of commandRow(cmd).args) {
    const v = args[key];
    switch (type) {
      case "text":
        if (typeof v !== "string") fail(key, "a string");
        break;
      case "textList":
        if (!Array.isArray(v) || v.some((s) => typeof s !== "string")) fail(key, "a list of strings");
        break;
      case "integer":
        if (!Number.isSafeInteger(v)) fail(key, "an integer");
        break;
      case "boolean":
        if (typeof v !== "boolean") fail(key, "a boolean");
        break;
    }
  }
  for (const [key, v] of Object.entries(args)) {
    if (v === undefined || v === null || (typeof v === "number" && !Number.isFinite(v))) fail(key, "a value");
  }
}
