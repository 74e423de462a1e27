// The preset library: built-in presets hidden and restored, the user's own presets retitled,
// given a template, or deleted.
import { CommitInput, CommitTextarea } from "../../components/CommitField";
import { confirmDialog } from "../../components/dialogs";
import { tx } from "../../components/Text";
import { isolate } from "../../format";
import { t } from "../../i18n";
import { BUILT_IN_PRESETS, presetDescription, presetTitle } from "../../settings/builtInPresets";
import type { CustomPresetModule, GlobalSettings } from "../../records/records.gen";
import { changeCustomPreset, deleteCustomPreset, hidePreset, isHidden, unhidePreset } from "../../settings/presets";
import { saveSettings } from "../../stores/settings";

export function PresetSection({ value }: { value: GlobalSettings }) {
  return (
    <section class="settings-section" aria-labelledby="settings-presets">
      <h2 id="settings-presets">{t("settings.presets.title")}</h2>
      <p class="muted small">{t("settings.presets.intro")}</p>

      <h3 class="subheading">{t("settings.presets.builtIn")}</h3>
      <ul class="column-list preset-list" data-testid="preset-builtin-list">
        {BUILT_IN_PRESETS.map((p) => {
          const hidden = isHidden(value, p.moduleId);
          return (
            <li key={p.moduleId} class={hidden ? "preset-item is-hidden" : "preset-item"} data-testid="preset-builtin-item" data-preset-id={p.moduleId}>
              <div class="preset-text">
                <strong>{presetTitle(p)}</strong>
                {hidden && <span class="badge">{t("settings.presets.hidden")}</span>}
                <p class="muted small" data-testid="preset-description">
                  {presetDescription(p)}
                </p>
              </div>
              <button
                type="button"
                class="button"
                aria-label={t(hidden ? "settings.presets.unhideFor" : "settings.presets.hideFor", { title: presetTitle(p) })}
                onClick={() => saveSettings((s) => (hidden ? unhidePreset(s, p.moduleId) : hidePreset(s, p.moduleId)))}
                data-testid={hidden ? "preset-unhide" : "preset-hide"}
              >
                {hidden ? t("settings.presets.unhide") : t("settings.presets.hide")}
              </button>
            </li>
          );
        })}
      </ul>

      <h3 class="subheading">{t("settings.presets.custom")}</h3>
      {value.customPresetModules.length === 0 ? (
        <p class="muted small" data-testid="preset-custom-empty">
          {t("settings.presets.customEmpty")}
        </p>
      ) : (
        <ul class="column-list preset-list" data-testid="preset-custom-list">
          {value.customPresetModules.map((p) => (
            <CustomPreset key={p.moduleId} preset={p} />
          ))}
        </ul>
      )}
    </section>
  );
}

function CustomPreset({ preset }: { preset: CustomPresetModule }) {
  const title = preset.title.trim() || t("settings.presets.untitled");
  const id = preset.moduleId;
  const remove = async () => {
    const ok = await confirmDialog({
      title: t("settings.presets.deleteTitle"),
      message: tx("settings.presets.deleteBody", { title }),
      confirmLabel: t("settings.presets.delete"),
      danger: true,
      testId: "delete-preset-dialog",
    });
    if (ok) saveSettings((s) => deleteCustomPreset(s, id));
  };
  return (
    <li class="preset-item preset-custom" data-testid="preset-custom-item" data-preset-id={id}>
      <div class="preset-fields">
        <label class="field">
          <span class="field-label">{t("settings.presets.presetTitle")}</span>
          <CommitInput
            class="input"
            value={preset.title}
            onCommit={(v) => saveSettings((s) => changeCustomPreset(s, id, { title: v }))}
            data-testid="preset-title"
          />
        </label>
        <label class="field">
          <span class="field-label">{t("settings.presets.template")}</span>
          <CommitTextarea
            class="input"
            rows={2}
            value={preset.defaultContentTemplate}
            onCommit={(v) => saveSettings((s) => changeCustomPreset(s, id, { defaultContentTemplate: v }))}
            data-testid="preset-template"
          />
        </label>
      </div>
      <button
        type="button"
        class="button button-danger-quiet"
        aria-label={t("settings.presets.deleteFor", { title: isolate(title) })}
        onClick={() => void remove()}
        data-testid="preset-delete"
      >
        {t("settings.presets.delete")}
      </button>
    </li>
  );
}
