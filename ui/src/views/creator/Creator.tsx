// The creator studio at #/create/{cardId}: the open card is one object; an edit replaces only the
// branch it changes. The card is dirty from the first edit until it is saved; leaving while dirty,
// or closing the window, asks whether to save, discard or stay. A dirty card is kept with the
// shell (keep/keeper.ts); after a reload the creator opens the kept card with a notice.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { choiceDialog, errorDialog } from "../../components/dialogs";
import { ErrorBox } from "../../components/ErrorBox";
import { UserText } from "../../components/Text";
import { loadCard, saveCard } from "../../creator/storage";
import { keeper } from "../../keep/page";
import { errorText } from "../../errors";
import { shownName } from "../../format";
import { t } from "../../i18n";
import { logShown } from "../../log";
import type { RpCard } from "../../records/records.gen";
import { routeHref, setLeaveGuard, type LeaveReason } from "../../routes";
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
  // The open card came back from the shell after a reload, with edits not saved.
  const [recovered, setRecovered] = useState(false);
  // The intro page's script as last loaded or saved; null while unknown (a recovered card).
  const [savedJs, setSavedJs] = useState<string | null>(null);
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

  const load = useCallback(() => {
    loadCard(cardId).then(
      (loaded) => {
        setCard(loaded);
        setSavedJs(loaded.customUi.customJs);
      },
      (e) => {
        logShown(e);
        setLoadError(errorText(e));
      },
    );
  }, [cardId]);

  useEffect(() => {
    const kept = keeper.recoveredCard(cardId);
    if (!kept) return load();
    setCard(kept);
    setDirty(true);
    setRecovered(true);
  }, [cardId, load]);

  useEffect(() => {
    if (card && dirty) keeper.keepCard(cardId, card);
    else keeper.dropCard(cardId);
  }, [cardId, card, dirty]);
  useEffect(() => () => keeper.dropCard(cardId), [cardId]);

  const discardRecovered = () => {
    setRecovered(false);
    setDirty(false);
    setCard(null);
    load();
  };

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
      setSavedJs(sent.customUi.customJs);
      setRecovered(false);
      if (cardRef.current === sent) {
        setDirty(false);
        setSaved(true);
      }
      return true;
    } catch (e) {
      await errorDialog(e);
      return false;
    } finally {
      setSaving(false);
    }
  }, []);

  useEffect(() => {
    if (!dirty) return;
    return setLeaveGuard(async (reason: LeaveReason) => {
      const texts = reason === "close" ? "creator.close" : "creator.leave";
      const answer = await choiceDialog({
        title: t(`${texts}.title`),
        message: t(`${texts}.body`),
        cancelLabel: t(reason === "close" ? "creator.close.cancel" : "creator.leave.stay"),
        testId: reason === "close" ? "close-dialog" : "leave-dialog",
        choices: [
          { value: "discard", label: t(`${texts}.discard`), variant: "danger", testId: reason === "close" ? "close-discard" : "leave-discard" },
          { value: "save", label: t(`${texts}.save`), variant: "primary", testId: reason === "close" ? "close-save" : "leave-save" },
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
  if (!card)
    return (
      <main class="page" data-testid="creator-loading">
        <p class="muted">{t("common.loading")}</p>
      </main>
    );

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
      {recovered && (
        <div class="notice creator-recovered" role="status" data-testid="creator-recovered">
          <span>{t("creator.recovered.notice")}</span>
          <button type="button" class="button" onClick={discardRecovered} data-testid="creator-recovered-discard">
            {t("creator.recovered.discard")}
          </button>
        </div>
      )}
      <Tabs ids={TAB_IDS} current={tab} labelOf={(id) => t(`creator.tabs.${id}`)} onSelect={setTab} label={t("creator.tabsLabel")}>
        {tab === "basic" && <BasicTab {...props} />}
        {tab === "characters" && <CharactersTab {...props} />}
        {tab === "fields" && <FieldsTab {...props} />}
        {tab === "blocks" && <BlocksTab {...props} />}
        {tab === "modules" && <ModulesTab {...props} />}
        {tab === "memory" && <MemoryTab {...props} />}
        {tab === "worldBook" && <WorldBookTab {...props} />}
        {tab === "variables" && <VariablesTab {...props} />}
        {tab === "intro" && <IntroTab {...props} savedJs={savedJs} />}
        {tab === "settings" && <SettingsTab {...props} />}
      </Tabs>
    </main>
  );
}
