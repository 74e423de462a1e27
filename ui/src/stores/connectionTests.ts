// Connection tests of chat entries. A result belongs to the values that were sent: it is shown
// only while the entry still holds them, and an answer that arrives after the entry changed
// (or after another test of it started) is dropped. The store outlives the settings screen,
// since the call has no time-out and the user may leave while it runs.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { t } from "../i18n";
import { logShown } from "../log";
import type { AiModelConfig } from "../records/records.gen";
import { Store } from "./store";

/** The three values `test_api_connection` takes (`baseUrl`, not `apiBaseUrl`). */
export interface Sent {
  apiKey: string;
  baseUrl: string;
  modelName: string;
}

export type ConnectionResult = { sent: Sent; state: "testing" } | { sent: Sent; state: "ok" | "failed"; text: string };

export const connectionResults = new Store<ReadonlyMap<string, ConnectionResult>>(new Map());

function sentOf(entry: AiModelConfig): Sent {
  return { apiKey: entry.apiKey, baseUrl: entry.apiBaseUrl, modelName: entry.modelName };
}

function put(modelId: string, result: ConnectionResult | null): void {
  const next = new Map(connectionResults.get());
  if (result) next.set(modelId, result);
  else next.delete(modelId);
  connectionResults.set(next);
}

/** The entry's result, when it was made with the entry's current values. */
export function resultFor(results: ReadonlyMap<string, ConnectionResult>, entry: AiModelConfig): ConnectionResult | null {
  const r = results.get(entry.modelId);
  if (!r) return null;
  const now = sentOf(entry);
  const same = r.sent.apiKey === now.apiKey && r.sent.baseUrl === now.baseUrl && r.sent.modelName === now.modelName;
  return same ? r : null;
}

/** Forgets the entry's result (its values changed, or it was deleted). */
export function clearConnectionResult(modelId: string): void {
  if (connectionResults.get().has(modelId)) put(modelId, null);
}

/** Why the page refuses to test these values (a base URL or model name blank after trimming), or null. */
export function connectionRefusal(sent: Sent): string | null {
  if (sent.baseUrl.trim() === "") return t("settings.models.needBaseUrl");
  if (sent.modelName.trim() === "") return t("settings.models.needModelName");
  return null;
}

/**
 * Tests the entry with its current values; the back end's text (success or error) becomes the
 * result. Values the page refuses are not sent: the refusal is the result.
 */
export async function testConnection(entry: AiModelConfig): Promise<void> {
  const sent = sentOf(entry);
  const refusal = connectionRefusal(sent);
  if (refusal !== null) return put(entry.modelId, { sent, state: "failed", text: refusal });
  const pending: ConnectionResult = { sent, state: "testing" };
  put(entry.modelId, pending);
  let result: ConnectionResult;
  try {
    result = { sent, state: "ok", text: await invoke("test_api_connection", { ...sent }) };
  } catch (e) {
    logShown(e);
    result = { sent, state: "failed", text: errorText(e) };
  }
  if (connectionResults.get().get(entry.modelId) === pending) put(entry.modelId, result);
}
