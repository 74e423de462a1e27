// The creator studio at #/create/{cardId}: the open card is one object; an edit replaces only the
// branch it changes. The card is dirty from the first edit until it is saved; leaving while dirty
// asks whether to save, discard or stay.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { choiceDialog, errorDialog } from "../../components/dialogs";
import { ErrorBox } from "../../components/ErrorBox";
import { UserText } from "../../components/Text";
import { loadCard, saveCard } from "../../creator/storage";
import { errorText } from "../../errors";
import { shownName } from "../../format";
import { t } from "../../i18n";
import { logShown } from "../../log";
import type { RpCard } from "../../records/records.gen";
import { routeHref, setLeaveGuard } from "../../routes";
import "../../styles/creator.css";
import { BasicTab } from "./BasicTab";
import { BlocksTab } from "./BlocksTab";
import { CharactersTab } from "./CharactersTab";
import type { Edit } from "./edit";
import { FieldsTab } from "./FieldsTab";
import { IntroTab } from "./IntroTab";
import { MemoryTab } from "./MemoryTab";
import { ModulesTab } from "./ModulesTab";
import { SettingsTab } from "./SettingsTab";
import { useStickyHeader } from "./stickyHeader";
import { Tabs } from "./Tabs";
import { useTemplateFocus } from "./VariableInserter";
import { VariablesTab } from "./VariablesTab";
import { WorldBookTab } from "./WorldBookTab";

const TAB_IDS = ["basic", "characters", "fields", "blocks", "modules", "memory", "worldBook", "variables", "intro", "settings"] as const;
type TabId = (typeof TAB_IDS)[number];

export function Creator({ cardId }: { cardId: string }) {
  // The card is null until it has loaded; a failed load leaves it null and keeps the fault.
  const [card, setCard] = useState<RpCard | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [tab, setTab] = useState<TabId>("basic");
  const cardRef = useRef(card);
  cardRef.current = card;
  const header = useRef<HTMLElement>(null);
  useTemplateFocus();
  useStickyHeader(header, card !== null);

  // A tab switched to shows from its top.
  const shownTab = useRef(tab);
  useLayoutEffect(() => {
    if (shownTab.current === tab) return;
    shownTab.current = tab;
    window.scrollTo(0, 0);
  }, [tab]);

  useEffect(() => {
    loadCard(cardId).then(setCard, (e) => {
      logShown(e);
      setLoadError(errorText(e));
    });
  }, [cardId]);

  const edit: Edit = useCallback((key, change) => {
    setCard((c) => (c ? { ...c, [key]: change(c[key]) } : c));
    setDirty(true);
    setSaved(false);
  }, []);

  const save = useCallback(async (): Promise<boolean> => {
    const sent = cardRef.current;
    if (!sent) return false;
    setSaving(true);
    try {
      await saveCard(sent);
      if (cardRef.current === sent) {
        setDirty(false);
        setSaved(true);
      }
      return true;
    } catch (e) {
      await errorDialog(errorText(e));
      return false;
    } finally {
      setSaving(false);
    }
  }, []);

  useEffect(() => {
    if (!dirty) return;
    return setLeaveGuard(async () => {
      const answer = await choiceDialog({
        title: t("creator.leave.title"),
        message: t("creator.leave.body"),
        cancelLabel: t("creator.leave.stay"),
        testId: "leave-dialog",
        choices: [
          { value: "discard", label: t("creator.leave.discard"), variant: "danger", testId: "leave-discard" },
          { value: "save", label: t("creator.leave.save"), variant: "primary", testId: "leave-save" },
        ],
      });
      if (answer === "discard") return true;
      if (answer === "save") return save();
      return false;
    });
  }, [dirty, save]);

  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key === "s") {
        e.preventDefault();
        void save();
      }
    };
    window.addEventListener("keydown", key);
    return () => window.removeEventListener("keydown", key);
  }, [save]);

  if (loadError !== null)
    return (
      <main class="page" data-testid="creator-error">
        <ErrorBox title={t("creator.loadFailed")} testId="creator-load-error">
          <p>{loadError}</p>
        </ErrorBox>
        <a class="button" href={routeHref({ name: "cards" })}>
          {t("creator.toCards")}
        </a>
      </main>
    );
  if (!card) return <main class="page" data-testid="creator-loading"><p class="muted">{t("common.loading")}</p></main>;

  const props = { card, edit };
  return (
    <main class="page creator" data-testid="creator-view" data-card-id={card.cardId}>
      <header class="page-header creator-header" ref={header}>
        <div>
          <p class="muted small creator-kicker">{t("creator.title")}</p>
          <h1 data-testid="creator-title">
            <UserText text={shownName(card.cardName)} />
          </h1>
        </div>
        <div class="toolbar">
          <span class="muted small creator-status" role="status" data-testid="creator-status" data-dirty={dirty ? "true" : "false"}>
            {dirty ? t("creator.save.dirty") : saved ? t("creator.save.saved") : ""}
          </span>
          <a class="button" href={routeHref({ name: "assets", cardId: card.cardId })} data-testid="creator-assets">
            {t("creator.assets")}
          </a>
          <button type="button" class="button button-primary" disabled={saving} onClick={() => void save()} data-testid="creator-save">
            {saving ? t("creator.save.saving") : t("creator.save.button")}
          </button>
        </div>
      </header>
      <Tabs ids={TAB_IDS} current={tab} labelOf={(id) => t(`creator.tabs.${id}`)} onSelect={setTab} label={t("creator.tabsLabel")}>
        {tab === "basic" && <BasicTab {...props} />}
        {tab === "characters" && <CharactersTab {...props} />}
        {tab === "fields" && <FieldsTab {...props} />}
        {tab === "blocks" && <BlocksTab {...props} />}
        {tab === "modules" && <ModulesTab {...props} />}
        {tab === "memory" && <MemoryTab {...props} />}
        {tab === "worldBook" && <WorldBookTab {...props} />}
        {tab === "variables" && <VariablesTab {...props} />}
        {tab === "intro" && <IntroTab {...props} />}
        {tab === "settings" && <SettingsTab {...props} />}
      </Tabs>
    </main>
  );
}
