// Card settings, and the card check and AI review, which run only from their buttons whatever
// the two switches say.
import { useState } from "preact/hooks";
import { parseRounds, RESET_STRATEGIES, ROUNDS_MAX, ROUNDS_MIN, strategyOptions } from "../../creator/cardSettings";
import { isOneOf } from "../../creator/lists";
import { t } from "../../i18n";
import type { CardSettings } from "../../records/records.gen";
import { AiReview } from "./AiReview";
import { CardCheck } from "./CardCheck";
import { SelectField, Switch } from "./controls";
import type { TabProps } from "./edit";

const strategyLabel = (s: string) => (isOneOf(RESET_STRATEGIES, s) ? t(`creatorReview.settings.strategies.${s}`) : s);

export function SettingsTab({ card, edit }: TabProps) {
  const s = card.settings;
  const set = (change: Partial<CardSettings>) => edit("settings", (x) => ({ ...x, ...change }));
  const [typed, setTyped] = useState<string | null>(null);

  return (
    <div class="tab-body">
      <div class="row-fields">
        <Switch
          label={t("creatorReview.settings.integrityCheck")}
          checked={s.integrityCheck}
          onChange={(v) => set({ integrityCheck: v })}
          testId="settings-integrity"
        />
        <Switch label={t("creatorReview.settings.aiDiagnosis")} checked={s.aiDiagnosis} onChange={(v) => set({ aiDiagnosis: v })} testId="settings-diagnosis" />
      </div>
      <p class="muted small">{t("creatorReview.settings.switchesHint")}</p>
      <SelectField
        label={t("creatorReview.settings.strategy")}
        value={s.newGameResetStrategy}
        options={strategyOptions(s.newGameResetStrategy).map((v) => ({ value: v, label: strategyLabel(v) }))}
        onValue={(v) => set({ newGameResetStrategy: v })}
        testId="settings-strategy"
      />
      <div class="field">
        <label class="field-label" for="rounds-number">
          {t("creatorReview.settings.rounds")}
        </label>
        <div class="inline-form">
          <input
            type="range"
            min={ROUNDS_MIN}
            max={ROUNDS_MAX}
            step={1}
            value={Math.min(ROUNDS_MAX, Math.max(ROUNDS_MIN, s.contextHistoryRounds))}
            aria-label={t("creatorReview.settings.roundsSlider")}
            data-testid="settings-rounds-slider"
            onInput={(e) => {
              setTyped(null);
              set({ contextHistoryRounds: Number(e.currentTarget.value) });
            }}
          />
          <input
            id="rounds-number"
            class="input rounds-input"
            inputMode="numeric"
            value={typed ?? String(s.contextHistoryRounds)}
            data-testid="settings-rounds"
            onInput={(e) => {
              const text = e.currentTarget.value;
              setTyped(text);
              const n = parseRounds(text);
              if (n !== null) set({ contextHistoryRounds: n });
            }}
            onBlur={() => setTyped(null)}
          />
        </div>
        <span class="muted small">{t("creatorReview.settings.roundsHint")}</span>
      </div>
      <CardCheck card={card} />
      <AiReview card={card} />
    </div>
  );
}
