// The play view of one card: header with the game actions, the conversation with its input
// area, the sidebar, and the dialogs of new game, memories and save slots. It renders the card's
// play controller (play/controller.ts), which outlives it, and shows the controller's failures.
//
// While the card plays, its stylesheet is in force in the whole document. The view's own parts
// (the header and its actions, the input area, the sidebar) are inside a shield, where no rule of
// the card's matches; the card styles the story, the chat log with its messages, which is a light
// child of the shield placed in a box that clips its painting and is the containing block of
// every box inside it, fixed ones included: nothing of the story draws over, or takes a click
// from, the view's own parts. What the card's rules give to the view's part classes reaches those
// parts as a look only (themeProbes.tsx).
import { useEffect, useState } from "preact/hooks";
import { errorDialog } from "../../components/dialogs";
import { ErrorBox } from "../../components/ErrorBox";
import { UserText } from "../../components/Text";
import { readFailure } from "../../failures/hints";
import { nameTip, shownName } from "../../format";
import { t } from "../../i18n";
import { logShown } from "../../log";
import { pageWork, type PlayController } from "../../play/controller";
import { controllerFor } from "../../play/controllers";
import { regenerateBasis } from "../../play/history";
import { chooseModel } from "../../play/model";
import { pausedCard } from "../../recovery";
import { navigate, routeHref } from "../../routes";
import { useSettings } from "../../stores/settings";
import { useStore } from "../../stores/store";
import "../../styles/play.css";
import { Shield, shieldKind } from "../../components/shield";
import { useCardStyle } from "./cardStyle";
import { ChatLog } from "./ChatLog";
import { Composer } from "./Composer";
import { pageEffects } from "./effects";
import { MemoryPanel } from "./MemoryPanel";
import { PausedNotice } from "./PausedNotice";
import { askNewGame, PendingGame } from "./NewGame";
import { SaveSlots } from "./SaveSlots";
import { Sidebar } from "./Sidebar";
import { PROBE_SLOT, ThemeProbes, useThemeLook } from "./themeProbes";
import { useSlice } from "../../components/useSlice";

/** The slot of the view's shield that places the chat log. */
const LOG_SLOT = "chat-log";

// The view's host box takes the place the app gives a view; the story's box clips its painting
// and holds its fixed and absolute boxes; the stand-ins of the view's parts are never shown.
const PLAY_VIEW = shieldKind(
  { display: "block", position: "relative", "z-index": "0", flex: "1 0 auto", "min-width": "0" },
  `.play-story { flex: 1; min-height: 0; display: flex; flex-direction: column; position: relative; z-index: 0; contain: paint; }
.play-probes { display: none; }
.chat-input::placeholder { color: var(--chat-text-secondary, darkgray); }
`,
);

/**
 * Shows each failure the controller raises once, while the view is there; one that the model's
 * settings can mend offers the way there.
 */
function useShownErrors(ctl: PlayController): void {
  const errors = useSlice(ctl.state, (s) => s.errors);
  useEffect(() => {
    for (const e of errors) {
      ctl.errorShown(e.id);
      const toSettings = readFailure(e.text).settings ? { label: t("play.toSettings"), testId: "error-to-settings" as const } : undefined;
      void errorDialog(e.failure, { action: toSettings }).then((go) => go && navigate({ name: "settings" }));
    }
  }, [errors]);
}

export function PlayView({ cardId }: { cardId: string }) {
  const ctl = controllerFor(cardId, pageEffects);
  useEffect(() => {
    ctl.attach();
    return () => ctl.detach();
  }, [ctl]);
  useShownErrors(ctl);
  const { status, loadError, card, busy, canRegenerate } = useSlice(ctl.state, (s) => ({
    status: s.status,
    loadError: s.loadError,
    card: s.card,
    busy: s.turn !== null,
    canRegenerate: regenerateBasis(s.history) !== null,
  }));
  useEffect(() => {
    if (loadError) logShown(loadError);
  }, [loadError]);
  const work = useStore(pageWork);
  const model = chooseModel(useSettings());
  const [panel, setPanel] = useState<"memories" | "saves" | null>(null);
  // Where the last chat export was saved, as the shell reported it.
  const [exported, setExported] = useState<string | null>(null);
  const exportChat = (format: "txt" | "json") => void ctl.exportChat(format).then((path) => path !== null && setExported(path));
  const paused = useStore(pausedCard) === cardId;
  const css = paused ? undefined : card?.customUi.customCss;
  useCardStyle(css);
  const [look, probes] = useThemeLook(css);
  const light = (
    <>
      {card && <ChatLog ctl={ctl} card={card} slot={LOG_SLOT} />}
      <ThemeProbes probes={probes} />
    </>
  );

  if (status !== "ready" || !card) {
    return (
      <Shield kind={PLAY_VIEW} light={light}>
        <main class="page" data-testid="play-view" data-card-id={cardId} aria-busy={status !== "failed"}>
          {status !== "failed" ? (
            <p class="muted">{t("common.loading")}</p>
          ) : (
            <ErrorBox title={t("play.loadFailed")} testId="play-load-error">
              <p>{loadError}</p>
              <a class="button" href={routeHref({ name: "cards" })}>
                {t("play.back")}
              </a>
            </ErrorBox>
          )}
        </main>
      </Shield>
    );
  }

  const canStart = work === null && model !== null;
  const working = busy || work === cardId;
  return (
    <Shield kind={PLAY_VIEW} light={light}>
      <main class="play" data-testid="play-view" data-card-id={cardId} aria-busy={working} style={look.container}>
        <header class="play-header" style={look.header}>
          <a class="button play-back" href={routeHref({ name: "cards" })} title={t("play.backShortcut")} aria-keyshortcuts="Alt+Home" data-testid="play-back">
            ← {t("play.back")}
          </a>
          <h1 class="play-title" data-testid="play-title">
            <UserText text={shownName(card.cardName)} title={nameTip(card.cardName)} />
          </h1>
          <div class="toolbar" role="group" aria-label={t("play.toolbar")}>
            <button type="button" class="button button-primary" disabled={!canStart} data-testid="new-game" onClick={() => void askNewGame(ctl)}>
              {t("play.newGame")}
            </button>
            <button type="button" class="button" data-testid="open-saves" onClick={() => setPanel("saves")}>
              {t("play.saves")}
            </button>
            <button type="button" class="button" data-testid="open-memories" onClick={() => setPanel("memories")}>
              {t("play.memories")}
            </button>
            <button type="button" class="button" data-testid="export-txt" onClick={() => exportChat("txt")}>
              {t("play.exportTxt")}
            </button>
            <button type="button" class="button" data-testid="export-json" onClick={() => exportChat("json")}>
              {t("play.exportJson")}
            </button>
          </div>
        </header>
        {exported !== null && (
          <div class="notice play-notice" role="status" data-testid="chat-export-notice">
            <span>{t("play.exported")}</span>
            <code class="path" data-testid="chat-export-path">
              {exported}
            </code>
            <button type="button" class="icon-button" aria-label={t("common.close")} onClick={() => setExported(null)}>
              ×
            </button>
          </div>
        )}
        {paused && <PausedNotice text={t("play.stylePaused")} testId="card-style-paused" class="play-notice" />}
        {model === null && (
          <div class="notice play-no-model" role="alert" data-testid="no-model">
            <span>{t("play.noModel")}</span>
            <a class="button" href={routeHref({ name: "settings" })} data-testid="no-model-settings">
              {t("play.toSettings")}
            </a>
          </div>
        )}
        <div class="play-body">
          <section class="play-chat">
            <div class="play-story">
              <slot name={LOG_SLOT} />
            </div>
            <Composer ctl={ctl} canStart={canStart} canRegenerate={canRegenerate} look={look} />
          </section>
          <Sidebar ctl={ctl} card={card} />
        </div>
        <div class="play-probes">
          <slot name={PROBE_SLOT} />
        </div>
        <PendingGame ctl={ctl} card={card} />
        {panel === "memories" && <MemoryPanel ctl={ctl} onClose={() => setPanel(null)} />}
        {panel === "saves" && <SaveSlots ctl={ctl} canSave={!working} onClose={() => setPanel(null)} />}
      </main>
    </Shield>
  );
}
