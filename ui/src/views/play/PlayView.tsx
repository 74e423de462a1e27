// The play view of one card: header with the game actions, the conversation with its input
// area, the sidebar, and the dialogs of new game, memories and save slots.
import { useEffect, useMemo, useState } from "preact/hooks";
import { ErrorBox } from "../../components/ErrorBox";
import { t } from "../../i18n";
import { regenerateBasis } from "../../play/history";
import { chooseModel } from "../../play/model";
import { routeHref } from "../../routes";
import { play } from "../../stores/play";
import { settings } from "../../stores/settings";
import { useStore } from "../../stores/store";
import "../../styles/play.css";
import { useCardStyle } from "./cardStyle";
import { ChatLog } from "./ChatLog";
import { Composer } from "./Composer";
import { MemoryPanel } from "./MemoryPanel";
import { askNewGame, PendingGame } from "./NewGame";
import { SaveSlots } from "./SaveSlots";
import { PlaySession } from "./session";
import { Sidebar } from "./Sidebar";

export function PlayView({ cardId }: { cardId: string }) {
  const session = useMemo(() => new PlaySession(cardId), [cardId]);
  useEffect(() => {
    void session.load();
    return () => session.dispose();
  }, [session]);
  const s = useStore(session.state);
  const { history, turn } = useStore(play);
  const model = chooseModel(useStore(settings));
  const [panel, setPanel] = useState<"memories" | "saves" | null>(null);
  useCardStyle(s.card?.customUi.customCss);

  if (s.status !== "ready" || !s.card) {
    return (
      <main class="page" data-testid="play-view" data-card-id={cardId} aria-busy={s.status === "loading"}>
        {s.status === "loading" ? (
          <p class="muted">{t("common.loading")}</p>
        ) : (
          <ErrorBox title={t("play.loadFailed")} testId="play-load-error">
            <p>{s.error}</p>
            <a class="button" href={routeHref({ name: "cards" })}>
              {t("play.back")}
            </a>
          </ErrorBox>
        )}
      </main>
    );
  }

  const card = s.card;
  const canStart = session.canStart();
  const canRegenerate = regenerateBasis(history) !== null;
  return (
    <main class="play chat-container" data-testid="play-view" data-card-id={cardId} aria-busy={turn.active}>
      <header class="chat-header play-header">
        <a class="button play-back" href={routeHref({ name: "cards" })} data-testid="play-back">
          ← {t("play.back")}
        </a>
        <h1 class="play-title" data-testid="play-title">
          {card.cardName}
        </h1>
        <div class="toolbar" role="group" aria-label={t("play.toolbar")}>
          <button type="button" class="button button-primary" disabled={!canStart} data-testid="new-game" onClick={() => void askNewGame(session)}>
            {t("play.newGame")}
          </button>
          <button type="button" class="button" data-testid="open-saves" onClick={() => setPanel("saves")}>
            {t("play.saves")}
          </button>
          <button type="button" class="button" data-testid="open-memories" onClick={() => setPanel("memories")}>
            {t("play.memories")}
          </button>
          <button type="button" class="button" data-testid="export-txt" onClick={() => void session.exportChat("txt")}>
            {t("play.exportTxt")}
          </button>
          <button type="button" class="button" data-testid="export-json" onClick={() => void session.exportChat("json")}>
            {t("play.exportJson")}
          </button>
        </div>
      </header>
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
          <ChatLog session={session} card={card} />
          <Composer session={session} canStart={canStart} canRegenerate={canRegenerate} />
        </section>
        <Sidebar session={session} card={card} />
      </div>
      <PendingGame session={session} card={card} />
      {panel === "memories" && <MemoryPanel session={session} onClose={() => setPanel(null)} />}
      {panel === "saves" && <SaveSlots session={session} canSave={!turn.active} onClose={() => setPanel(null)} />}
    </main>
  );
}
