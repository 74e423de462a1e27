// The memory settings. Absent settings show their new-card values; every edit writes the whole
// record. While the system is off, the rest of the tab is dimmed and takes no input.
import { completeMemory, NEW_CARD_MEMORY } from "../../creator/memory";
import { t } from "../../i18n";
import type { MemorySystem } from "../../records/records.gen";
import { CountField } from "./CountField";
import { Switch, TextArea } from "./controls";
import type { TabProps } from "./edit";

type Tier = "stm" | "ltm" | "cm";

export function MemoryTab({ card, edit }: TabProps) {
  const m = completeMemory(card.memorySystem);
  const set = (change: (m: MemorySystem) => MemorySystem) => edit("memorySystem", (cur) => change(completeMemory(cur)));
  const setTier = <K extends Tier>(tier: K, change: Partial<MemorySystem[K]>) => set((x) => ({ ...x, [tier]: { ...x[tier], ...change } }));
  const setLoad = (change: Partial<MemorySystem["loadConfig"]>) => set((x) => ({ ...x, loadConfig: { ...x.loadConfig, ...change } }));
  const d = NEW_CARD_MEMORY;

  const summary = (tier: Tier) => {
    const cfg = m[tier];
    return (
      <>
        <Switch
          label={t("creatorWorld.memory.aiSummary")}
          checked={cfg.enableAiSummary}
          onChange={(v) => setTier(tier, { enableAiSummary: v })}
          testId={`${tier}-ai-summary`}
        />
        {cfg.enableAiSummary && (
          <TextArea
            label={t("creatorWorld.memory.aiSummaryPrompt")}
            value={cfg.aiSummaryPrompt}
            placeholder={t("creatorWorld.memory.aiSummaryPlaceholder")}
            onValue={(v) => setTier(tier, { aiSummaryPrompt: v })}
            rows={3}
            testId={`${tier}-ai-prompt`}
          />
        )}
      </>
    );
  };

  return (
    <div class="tab-body">
      <Switch label={t("creatorWorld.memory.enabled")} checked={m.enabled} onChange={(v) => set((x) => ({ ...x, enabled: v }))} testId="memory-enabled" />
      <fieldset class={m.enabled ? "plain-fieldset" : "plain-fieldset dimmed"} disabled={!m.enabled} data-testid="memory-settings">
        <details open class="tier">
          <summary>{t("creatorWorld.memory.stm")}</summary>
          <div class="row-fields">
            <CountField
              label={t("creatorWorld.memory.maxLength")}
              value={m.stm.maxLength}
              fallback={d.stm.maxLength}
              onValue={(n) => setTier("stm", { maxLength: n })}
              testId="stm-max-length"
            />
            <CountField
              label={t("creatorWorld.memory.maxCount")}
              value={m.stm.maxCount}
              fallback={d.stm.maxCount}
              onValue={(n) => setTier("stm", { maxCount: n })}
              testId="stm-max-count"
            />
          </div>
          {summary("stm")}
        </details>
        <details open class="tier">
          <summary>{t("creatorWorld.memory.ltm")}</summary>
          <div class="row-fields">
            <CountField
              label={t("creatorWorld.memory.maxLength")}
              value={m.ltm.maxLength}
              fallback={d.ltm.maxLength}
              onValue={(n) => setTier("ltm", { maxLength: n })}
              testId="ltm-max-length"
            />
          </div>
          {summary("ltm")}
        </details>
        <details open class="tier">
          <summary>{t("creatorWorld.memory.cm")}</summary>
          {summary("cm")}
        </details>
        <CountField
          label={t("creatorWorld.memory.cycle")}
          value={m.consolidationCycle}
          fallback={d.consolidationCycle}
          onValue={(n) => set((x) => ({ ...x, consolidationCycle: n }))}
          testId="consolidation-cycle"
        />
        <details open class="tier">
          <summary>{t("creatorWorld.memory.load")}</summary>
          <div class="row-fields">
            <CountField
              label={t("creatorWorld.memory.stmLoad")}
              value={m.loadConfig.stmLoadCount}
              fallback={d.loadConfig.stmLoadCount}
              onValue={(n) => setLoad({ stmLoadCount: n })}
              testId="stm-load"
            />
            <CountField
              label={t("creatorWorld.memory.ltmLoad")}
              value={m.loadConfig.ltmLoadCount}
              fallback={d.loadConfig.ltmLoadCount}
              onValue={(n) => setLoad({ ltmLoadCount: n })}
              testId="ltm-load"
            />
          </div>
          <Switch
            label={t("creatorWorld.memory.cmLoadAll")}
            checked={m.loadConfig.cmLoadAll}
            onChange={(v) => setLoad({ cmLoadAll: v })}
            testId="cm-load-all"
          />
        </details>
      </fieldset>
    </div>
  );
}
