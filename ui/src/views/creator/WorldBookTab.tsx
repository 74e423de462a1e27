// The world-book entries: made with their new-entry values, edited, tested and removed by id.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { confirmDialog } from "../../components/dialogs";
import { memo } from "../../components/memo";
import { UserText } from "../../components/Text";
import { addKeywords } from "../../creator/keywords";
import { isOneOf, removeById, updateById } from "../../creator/lists";
import { modeOptions, MODES, newEntry, toggleArea, TRIGGER_AREAS } from "../../creator/worldBook";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { WorldBookEntry } from "../../records/records.gen";
import { CountField } from "./CountField";
import { AddBar, SelectField, Switch, TextArea, TextField } from "./controls";
import type { TabProps } from "./edit";
import { EntryTest } from "./EntryTest";
import { RegexTester } from "../../workers/regexTester";
import { VariableInserter } from "./VariableInserter";

type Change = (id: string, change: (e: WorldBookEntry) => WorldBookEntry) => void;

const modeLabel = (mode: string) => (isOneOf(MODES, mode) ? t(`creatorWorld.worldBook.modes.${mode}`) : mode);

function Keywords({ entry, onChange }: { entry: WorldBookEntry; onChange: Change }) {
  const [typed, setTyped] = useState("");
  const add = () => {
    if (typed.trim() === "") return;
    onChange(entry.worldBookId, (e) => ({ ...e, keywords: addKeywords(e.keywords, typed) }));
    setTyped("");
  };
  return (
    <div class="field">
      <span class="field-label">{t("creatorWorld.worldBook.keywords")}</span>
      {entry.keywords.length === 0 ? (
        <span class="muted small">{t("creatorWorld.worldBook.noKeywords")}</span>
      ) : (
        <ul class="chip-list" data-testid="entry-keywords">
          {entry.keywords.map((word) => (
            <li key={word} class="chip" data-testid="entry-keyword">
              <UserText text={word} />
              <button
                type="button"
                class="chip-remove"
                aria-label={t("creatorWorld.worldBook.keywordRemove", { word: isolate(word) })}
                onClick={() => onChange(entry.worldBookId, (e) => ({ ...e, keywords: e.keywords.filter((k) => k !== word) }))}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div class="inline-form">
        <input
          class="input grow"
          aria-label={t("creatorWorld.worldBook.keywordsInput")}
          placeholder={t("creatorWorld.worldBook.keywordsInput")}
          value={typed}
          data-testid="entry-keyword-input"
          onInput={(e) => setTyped(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              add();
            }
          }}
        />
        <button type="button" class="button" onClick={add} data-testid="entry-keyword-add">
          {t("creatorWorld.worldBook.keywordsAdd")}
        </button>
      </div>
    </div>
  );
}

const EntryEditor = memo(function EntryEditor({
  entry: e,
  n,
  onChange,
  onRemove,
  tester,
}: {
  entry: WorldBookEntry;
  n: number;
  onChange: Change;
  onRemove: (id: string, n: number) => void;
  tester: () => RegexTester;
}) {
  const id = e.worldBookId;
  const set = (change: Partial<WorldBookEntry>) => onChange(id, (x) => ({ ...x, ...change }));
  return (
    <li class="item-card entry" data-testid="entry-item" data-entry-id={id} aria-labelledby={`entry-${id}`}>
      <div class="row-head">
        <h3 id={`entry-${id}`}>{t("creatorWorld.worldBook.item", { n })}</h3>
        <Switch label={t("creatorWorld.worldBook.enabled")} checked={e.enabled} onChange={(v) => set({ enabled: v })} testId="entry-enabled" />
        <button type="button" class="button button-danger-quiet" onClick={() => onRemove(id, n)} data-testid="entry-remove">
          {t("creatorWorld.worldBook.remove")}
        </button>
      </div>
      <Keywords entry={e} onChange={onChange} />
      <fieldset class="plain-fieldset field">
        <legend class="field-label">{t("creatorWorld.worldBook.areas")}</legend>
        <div class="row-fields">
          {TRIGGER_AREAS.map((area) => (
            <label key={area} class="switch">
              <input
                type="checkbox"
                checked={e.triggerAreas.includes(area)}
                data-testid={`entry-area-${area}`}
                onChange={() => onChange(id, (x) => ({ ...x, triggerAreas: toggleArea(x.triggerAreas, area) }))}
              />
              <span>{t(`creatorWorld.worldBook.area.${area}`)}</span>
            </label>
          ))}
        </div>
      </fieldset>
      <div class="row-fields">
        <SelectField
          label={t("creatorWorld.worldBook.mode")}
          value={e.mode}
          options={modeOptions(e.mode).map((m) => ({ value: m, label: modeLabel(m) }))}
          onValue={(v) => set({ mode: v })}
          testId="entry-mode"
        />
        <CountField
          label={t("creatorWorld.worldBook.priority")}
          value={e.priority}
          fallback={50}
          onValue={(n) => set({ priority: n })}
          testId="entry-priority"
        />
      </div>
      <Switch label={t("creatorWorld.worldBook.regex")} checked={e.regexEnabled} onChange={(v) => set({ regexEnabled: v })} testId="entry-regex" />
      {e.regexEnabled && (
        <TextField
          label={t("creatorWorld.worldBook.pattern")}
          value={e.regexPattern}
          onValue={(v) => set({ regexPattern: v })}
          class="code-field"
          testId="entry-pattern"
        />
      )}
      <TextArea label={t("creatorWorld.worldBook.content")} value={e.content} onValue={(v) => set({ content: v })} rows={4} template testId="entry-content" />
      <EntryTest entry={e} tester={tester} />
    </li>
  );
});

export function WorldBookTab({ card, edit }: TabProps) {
  const onChange: Change = useCallback((id, change) => edit("worldBooks", (list) => updateById(list, "worldBookId", id, change)), [edit]);
  const onRemove = useCallback(
    async (id: string, n: number) => {
      const ok = await confirmDialog({
        title: t("creatorWorld.worldBook.remove"),
        message: t("creatorWorld.worldBook.removeBody", { n }),
        confirmLabel: t("common.delete"),
        danger: true,
        testId: "delete-entry-dialog",
      });
      if (ok) edit("worldBooks", (list) => removeById(list, "worldBookId", id));
    },
    [edit],
  );
  // One pattern worker for the tab's test buttons, started on the first test.
  const testerRef = useRef<RegexTester | null>(null);
  const tester = useCallback(() => (testerRef.current ??= new RegexTester()), []);
  useEffect(() => () => testerRef.current?.dispose(), []);
  return (
    <div class="tab-body">
      <AddBar label={t("creatorWorld.worldBook.add")} onAdd={() => edit("worldBooks", (list) => [...list, newEntry(crypto.randomUUID())])} testId="entry-add">
        <VariableInserter card={card} />
      </AddBar>
      {card.worldBooks.length === 0 ? (
        <p class="empty">{t("creatorWorld.worldBook.empty")}</p>
      ) : (
        <ul class="column-list item-list" data-testid="entry-list">
          {card.worldBooks.map((e, i) => (
            <EntryEditor key={e.worldBookId} entry={e} n={i + 1} onChange={onChange} onRemove={onRemove} tester={tester} />
          ))}
        </ul>
      )}
    </div>
  );
}
