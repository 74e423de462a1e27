// The output modules in shown order, and the preset library. "narrative" stays: it cannot be
// deleted or moved and never goes to the sidebar; its title stays editable.
import { useCallback } from "preact/hooks";
import { memo } from "../../components/memo";
import { errorDialog } from "../../components/dialogs";
import { UserText } from "../../components/Text";
import {
  addCustomModule,
  addPresetModule,
  deleteModule,
  hasModule,
  moveModule,
  NARRATIVE_ID,
  presetLibrary,
  shownModules,
  updateModule,
  type LibraryEntry,
  type ShownModule,
} from "../../creator/modules";
import { errorText } from "../../errors";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { OutputFormat, OutputModule } from "../../records/records.gen";
import { presetDescription, presetTitle } from "../../settings/builtInPresets";
import { updateSettings, useSettings } from "../../stores/settings";
import { useStore } from "../../stores/store";
import { CountField } from "./CountField";
import { AddBar, Switch, TextArea, TextField } from "./controls";
import type { TabProps } from "./edit";
import { ReorderList } from "./ReorderList";
import { VariableInserter } from "./VariableInserter";

type Change = (index: number, change: Partial<OutputModule>) => void;

const ModuleRow = memo(function ModuleRow({
  module: m,
  index,
  onChange,
  onRemove,
}: {
  module: OutputModule;
  index: number;
  onChange: Change;
  onRemove: (index: number) => void;
}) {
  const fixed = m.moduleId === NARRATIVE_ID;
  return (
    <div class="module-row" data-module-id={m.moduleId}>
      <div class="row-head">
        <TextField
          class="grow"
          label={t("creatorPrompt.modules.moduleTitle")}
          value={m.title}
          onValue={(v) => onChange(index, { title: v })}
          testId="module-title"
        />
        <button
          type="button"
          class="button button-danger-quiet"
          disabled={fixed}
          title={fixed ? t("creatorPrompt.modules.fixed") : undefined}
          onClick={() => onRemove(index)}
          data-testid="module-remove"
        >
          {t("creatorPrompt.modules.remove")}
        </button>
      </div>
      <TextArea
        label={t("creatorPrompt.modules.template")}
        value={m.contentTemplate}
        onValue={(v) => onChange(index, { contentTemplate: v })}
        rows={3}
        template
        testId="module-template"
      />
      <div class="row-fields">
        <CountField
          label={t("creatorPrompt.modules.maxWords")}
          value={m.maxWords}
          fallback={0}
          onValue={(n) => onChange(index, { maxWords: n })}
          hint={m.maxWords === 0 ? t("creatorPrompt.modules.unlimited") : undefined}
          testId="module-max-words"
        />
        <Switch
          label={t("creatorPrompt.modules.collapsed")}
          checked={m.defaultCollapsed}
          onChange={(v) => onChange(index, { defaultCollapsed: v })}
          testId="module-collapsed"
        />
        <Switch
          label={t("creatorPrompt.modules.sidebar")}
          checked={m.showInSidebar ?? false}
          disabled={fixed}
          onChange={(v) => onChange(index, { showInSidebar: v })}
          testId="module-sidebar"
        />
        <span class="mark small" data-testid="module-is-custom">
          {t(m.isCustom ? "creatorPrompt.modules.isCustomYes" : "creatorPrompt.modules.isCustomNo")}
        </span>
      </div>
      {fixed && <p class="muted small">{t("creatorPrompt.modules.fixed")}</p>}
    </div>
  );
});

function Library({ format, onAdd }: { format: OutputFormat; onAdd: (entry: LibraryEntry) => void }) {
  const entries = presetLibrary(useSettings());
  return (
    <section class="subsection" aria-labelledby="library-heading">
      <h2 id="library-heading">{t("creatorPrompt.modules.library")}</h2>
      {entries.length === 0 ? (
        <p class="empty">{t("creatorPrompt.modules.libraryEmpty")}</p>
      ) : (
        <ul class="column-list item-list" data-testid="preset-library">
          {entries.map((e) => {
            const present = hasModule(format, e.preset.moduleId);
            return (
              <li key={e.preset.moduleId} class="library-entry" data-testid="preset-entry" data-preset-id={e.preset.moduleId}>
                <div class="grow">
                  {e.custom ? <UserText class="library-title" text={e.preset.title} /> : <strong>{presetTitle(e.preset)}</strong>}
                  {e.custom && <span class="tag small">{t("creatorPrompt.modules.userPreset")}</span>}
                  {presetDescription(e.preset) && (
                    <p class="muted small clamp" data-testid="preset-description">
                      {presetDescription(e.preset)}
                    </p>
                  )}
                </div>
                <button
                  type="button"
                  class="button"
                  disabled={present}
                  aria-label={t(present ? "creatorPrompt.modules.addedFor" : "creatorPrompt.modules.addFor", {
                    title: e.custom ? isolate(e.preset.title) : presetTitle(e.preset),
                  })}
                  onClick={() => onAdd(e)}
                  data-testid="preset-add"
                >
                  {present ? t("creatorPrompt.modules.added") : t("creatorPrompt.modules.add")}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

export function ModulesTab({ card, edit }: TabProps) {
  const format = card.outputFormat;
  const setFormat = useCallback((change: (f: OutputFormat) => OutputFormat) => edit("outputFormat", change), [edit]);
  const onChange: Change = useCallback((index, change) => setFormat((f) => updateModule(f, index, (m) => ({ ...m, ...change }))), [setFormat]);
  const onRemove = useCallback((index: number) => setFormat((f) => deleteModule(f, index)), [setFormat]);
  const renderModule = useCallback(
    (s: ShownModule) => <ModuleRow module={s.module} index={s.index} onChange={onChange} onRemove={onRemove} />,
    [onChange, onRemove],
  );
  const shown = shownModules(format);

  const addPreset = (entry: LibraryEntry) => setFormat((f) => addPresetModule(f, entry) ?? f);
  const addCustom = () => {
    const id = crypto.randomUUID();
    const title = t("creatorPrompt.modules.newTitle");
    const { preset } = addCustomModule(format, id, title);
    setFormat((f) => addCustomModule(f, id, title).format);
    updateSettings((s) => ({ ...s, customPresetModules: [...s.customPresetModules, preset] })).catch(
      (e) => void errorDialog(e, { text: t("creatorPrompt.modules.presetFailed", { message: errorText(e) }) }),
    );
  };

  return (
    <div class="tab-body">
      <AddBar label={t("creatorPrompt.modules.addCustom")} onAdd={addCustom} testId="module-add-custom">
        <VariableInserter card={card} />
      </AddBar>
      {shown.length === 0 ? (
        <p class="empty">{t("creatorPrompt.modules.empty")}</p>
      ) : (
        <ReorderList<ShownModule>
          items={shown}
          keyOf={(s) => `${s.index}:${s.module.moduleId}`}
          nameOf={(s) => s.module.title}
          canMove={(s) => s.module.moduleId !== NARRATIVE_ID}
          onMove={(from, to) => setFormat((f) => moveModule(f, from, to))}
          testId="module-list"
          label={t("creatorPrompt.modules.title")}
          renderItem={renderModule}
        />
      )}
      <Library format={format} onAdd={addPreset} />
    </div>
  );
}
