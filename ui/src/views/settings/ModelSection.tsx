// The chat-model entries: add, edit, delete, choose the default, test the connection.
import { useEffect, useRef, useState } from "preact/hooks";
import { CommitInput } from "../../components/CommitField";
import { confirmDialog } from "../../components/dialogs";
import { FailureHint } from "../../components/FailureHint";
import { tx, UserText } from "../../components/Text";
import { readFailure } from "../../failures/hints";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { AiModelConfig, GlobalSettings } from "../../records/records.gen";
import { clearConnectionResult, connectionResults, resultFor, testConnection } from "../../stores/connectionTests";
import { addModel, changeModel, deleteModel, newModel, parseContextWindow, parsePrice, setDefaultModel } from "../../settings/models";
import { saveSettings } from "../../stores/settings";
import { useStore } from "../../stores/store";
import type { TestId } from "../../testIds";

export function ModelSection({ value }: { value: GlobalSettings }) {
  const [added, setAdded] = useState<string | null>(null);
  const add = () => {
    const entry = newModel(crypto.randomUUID());
    setAdded(entry.modelId);
    saveSettings((s) => addModel(s, entry));
  };
  return (
    <section class="settings-section" aria-labelledby="settings-models">
      <div class="section-header">
        <h2 id="settings-models">{t("settings.models.title")}</h2>
        <button type="button" class="button button-primary" onClick={add} data-testid="model-add">
          {t("settings.models.add")}
        </button>
      </div>
      <p class="muted small">{t("settings.models.intro")}</p>
      {value.models.length === 0 ? (
        <p class="empty" data-testid="model-empty">
          {t("settings.models.empty")}
        </p>
      ) : (
        <ul class="column-list model-list" data-testid="model-list">
          {value.models.map((m) => (
            <ModelEntry key={m.modelId} entry={m} isDefault={m.modelId === value.defaultModelId} focus={m.modelId === added} />
          ))}
        </ul>
      )}
    </section>
  );
}

// The three values a connection test sends; changing one makes a shown result stale.
const SENT_FIELDS: ReadonlySet<keyof AiModelConfig> = new Set(["apiKey", "apiBaseUrl", "modelName"]);

function ModelEntry({ entry, isDefault, focus }: { entry: AiModelConfig; isDefault: boolean; focus: boolean }) {
  const [showKey, setShowKey] = useState(false);
  const ref = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (focus) ref.current?.querySelector<HTMLInputElement>(".model-fields input")?.focus();
  }, []);
  const result = resultFor(useStore(connectionResults), entry);
  const name = entry.alias.trim() || entry.modelName.trim() || t("settings.models.unnamed");
  const id = entry.modelId;

  const commit = <K extends keyof AiModelConfig>(key: K, next: AiModelConfig[K]) => {
    if (Object.is(entry[key], next)) return;
    if (SENT_FIELDS.has(key)) clearConnectionResult(id);
    saveSettings((s) => changeModel(s, id, { [key]: next }));
  };
  const remove = async () => {
    const ok = await confirmDialog({
      title: t("settings.models.deleteTitle"),
      message: tx("settings.models.deleteBody", { name }),
      confirmLabel: t("settings.models.delete"),
      danger: true,
      testId: "delete-model-dialog",
    });
    if (!ok) return;
    clearConnectionResult(id);
    saveSettings((s) => deleteModel(s, id));
  };
  const field = (key: "alias" | "apiBaseUrl" | "modelName", label: string, testId: TestId, placeholder?: string) => (
    <label class="field">
      <span class="field-label">{label}</span>
      <CommitInput class="input" value={entry[key]} onCommit={(v) => commit(key, v)} data-testid={testId} spellcheck={false} placeholder={placeholder} />
    </label>
  );
  const number = (key: "inputPricePerMillion" | "outputPricePerMillion" | "contextWindowSize", label: string, testId: TestId) => (
    <label class="field">
      <span class="field-label">{label}</span>
      <CommitInput
        class="input"
        type="number"
        {...(key === "contextWindowSize" ? { min: 0, step: 1 } : { step: "any" })}
        value={String(entry[key])}
        onCommit={(v) => commit(key, key === "contextWindowSize" ? parseContextWindow(v) : parsePrice(v))}
        data-testid={testId}
      />
    </label>
  );

  return (
    <li ref={ref} class="model-item" data-testid="model-item" data-model-id={id} aria-label={t("settings.models.entry", { name: isolate(name) })}>
      <div class="model-head">
        <h3 class="model-name" data-testid="model-title">
          <UserText text={name} />
        </h3>
        <label class="default-choice">
          <input
            type="radio"
            name="default-model"
            checked={isDefault}
            onChange={() => saveSettings((s) => setDefaultModel(s, id))}
            aria-label={t("settings.models.defaultFor", { name: isolate(name) })}
            data-testid="model-default"
          />
          <span aria-hidden="true">{isDefault ? t("settings.models.isDefault") : t("settings.models.makeDefault")}</span>
        </label>
      </div>
      <div class="model-fields">
        {field("alias", t("settings.models.alias"), "model-alias")}
        {field("modelName", t("settings.models.modelName"), "model-name")}
        {field("apiBaseUrl", t("settings.models.baseUrl"), "model-base-url", "https://api.example.com/v1")}
        <label class="field">
          <span class="field-label">{t("settings.models.apiKey")}</span>
          <span class="key-row">
            <CommitInput
              class="input grow"
              type={showKey ? "text" : "password"}
              autoComplete="off"
              spellcheck={false}
              value={entry.apiKey}
              onCommit={(v) => commit("apiKey", v)}
              data-testid="model-api-key"
            />
            <button
              type="button"
              class="button"
              aria-pressed={showKey}
              aria-label={t(showKey ? "settings.models.hideKeyFor" : "settings.models.showKeyFor", { name: isolate(name) })}
              onClick={() => setShowKey(!showKey)}
              data-testid="model-api-key-toggle"
            >
              {showKey ? t("settings.models.hideKey") : t("settings.models.showKey")}
            </button>
          </span>
        </label>
        {number("inputPricePerMillion", t("settings.models.inputPrice"), "model-input-price")}
        {number("outputPricePerMillion", t("settings.models.outputPrice"), "model-output-price")}
        {number("contextWindowSize", t("settings.models.contextWindow"), "model-context-window")}
      </div>
      <div class="model-actions">
        <button
          type="button"
          class="button"
          disabled={result?.state === "testing"}
          aria-label={t("settings.models.testFor", { name: isolate(name) })}
          onClick={() => void testConnection(entry)}
          data-testid="model-test"
        >
          {t("settings.models.test")}
        </button>
        <span class="connection-result">
          {result?.state === "testing" && (
            <span class="muted" data-testid="model-test-result" data-state="testing">
              {t("settings.models.testing")}
            </span>
          )}
          {result && result.state === "ok" && (
            <span class="test-ok" role="status" data-testid="model-test-result" data-state="ok">
              {result.text}
            </span>
          )}
          {result?.state === "failed" && <FailedTest text={result.text} />}
        </span>
        <button
          type="button"
          class="button button-danger-quiet"
          aria-label={t("settings.models.deleteFor", { name: isolate(name) })}
          onClick={() => void remove()}
          data-testid="model-delete"
        >
          {t("settings.models.delete")}
        </button>
      </div>
    </li>
  );
}

/** A failed connection test: the failure as shown, and its hint when the page recognises it. */
function FailedTest({ text }: { text: string }) {
  const reading = readFailure(text);
  return (
    <>
      <span class="test-failed" role="alert" data-testid="model-test-result" data-state="failed">
        {reading.shown}
      </span>
      <FailureHint hint={reading.hint} testId="model-test-hint" />
    </>
  );
}
