// The one table of the back-end failures the page explains: which text (matched only through the
// generated parts of the back end's own texts and libcurl's words), the plain line that says what
// probably happened and what to do, and whether the model's entry in the settings can mend it.
import { ASSET_MIME_TYPES, CURL_TEXTS, CURL_WORDS, FAILURE_TEXTS } from "./texts.gen";
import { fill, holes, type Parts } from "./parts";

/** The hints' keys under "failures." in the interface packs. */
export type HintKey = "noScheme" | "noServer" | "plainHttp" | "streamCut" | "badKey" | "quota" | "notFound" | "serviceDown" | "unsupportedMime";

export interface Hint {
  key: HintKey;
  params: Readonly<Record<string, string>>;
}

/** What the page makes of a failure's text. */
export interface Reading {
  /** The text to show: the failure as it is, but a JSON error body given as its message. */
  shown: string;
  hint: Hint | null;
  /** Whether the model's entry in the settings can mend it ("前往设置" is offered). */
  settings: boolean;
}

interface Row {
  hint: HintKey | null;
  settings: boolean;
  when: (text: string) => boolean;
  params?: Readonly<Record<string, string>>;
}

const is = (parts: Parts) => (text: string) => holes(text, parts) !== null;
const holds =
  (...words: string[]) =>
  (text: string) =>
    words.some((w) => text.includes(w));
const status = (text: string) => holes(text, FAILURE_TEXTS.requestFailed)?.[0] ?? null;

/** In order: the first row that takes a text gives its reading. */
export const HINT_ROWS: readonly Row[] = [
  // libcurl's transport causes, after whichever words a command puts in front of them.
  { hint: "noScheme", settings: true, when: holds(CURL_TEXTS.unsupportedProtocol) },
  { hint: "noServer", settings: true, when: holds(CURL_TEXTS.couldntConnect) },
  { hint: "plainHttp", settings: true, when: holds(CURL_WORDS.sslTimeout, CURL_WORDS.wrongVersion) },
  { hint: "streamCut", settings: false, when: (t) => is(FAILURE_TEXTS.streamBroken)(t) || t.includes(CURL_WORDS.transferClosed) },
  { hint: "badKey", settings: true, when: is(FAILURE_TEXTS.badKey) },
  { hint: "quota", settings: true, when: is(FAILURE_TEXTS.quota) },
  { hint: "notFound", settings: true, when: (t) => is(FAILURE_TEXTS.modelMissing)(t) || status(t)?.startsWith("404 ") === true },
  { hint: "serviceDown", settings: false, when: is(FAILURE_TEXTS.serviceDown) },
  { hint: "unsupportedMime", settings: false, when: is(FAILURE_TEXTS.unsupportedMime), params: { types: ASSET_MIME_TYPES.join(", ") } },
  // Any other request that could not be made: the address in the settings is the first suspect.
  { hint: null, settings: true, when: is(FAILURE_TEXTS.networkFailed) },
];

/** The message of a JSON error body ({"error": {"message"}}, {"error": "…"} or {"message"}), else null. */
function bodyMessage(body: string): string | null {
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const { error, message } = value as { error?: unknown; message?: unknown };
  const inner = typeof error === "object" && error !== null ? (error as { message?: unknown }).message : error;
  for (const m of [inner, message]) if (typeof m === "string" && m.trim() !== "") return m;
  return null;
}

/** The text as shown: a failed status whose body is a JSON error shows the error's message. */
function shownText(text: string): string {
  const found = holes(text, FAILURE_TEXTS.requestFailed);
  const message = found ? bodyMessage(found[1]!) : null;
  return found && message !== null ? fill(FAILURE_TEXTS.requestFailed, found[0]!, message) : text;
}

/** What the page makes of the failure `text` (a back-end text as it is, or the page's own). */
export function readFailure(text: string): Reading {
  const row = HINT_ROWS.find((r) => r.when(text));
  const hint = row?.hint ? { key: row.hint, params: row.params ?? {} } : null;
  return { shown: shownText(text), hint, settings: row?.settings ?? false };
}
