// The page's failures as values and the one rule that turns anything thrown into the text a user
// is shown. A command the back end refused rejects with a `BridgeError` whose message is the back
// end's text as it is; the page's own refusals are `Error`s holding its own text.

/** A command or shell operation answered with an error; `message` is the back end's text unchanged. */
export class BridgeError extends Error {
  override readonly name = "BridgeError";

  constructor(
    /** The command (or "plugin:…" operation) that failed. */
    readonly command: string,
    message: string,
  ) {
    super(message);
  }
}

/** The text to show for anything thrown: an error's message, a thrown text as it is. */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}
