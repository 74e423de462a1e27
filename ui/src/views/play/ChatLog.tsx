// The conversation: the loaded history (keyed by messageId, unchanged messages keep their
// nodes), the player's message of a running turn and the reply being streamed, or the kept text
// of a reply whose connection broke off. The log keeps to its bottom while the reader is there.
// A new game's automatic opening request is labelled as the program's; an empty reply says so.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { memo } from "../../components/memo";
import { UserText } from "../../components/Text";
import { isolate } from "../../format";
import { language, t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { avatarSrc, isOpening, sidebarIds } from "../../play/display";
import type { LiveReply } from "../../play/liveReply";
import type { BrokenReply } from "../../play/state";
import { splitReply, type ParsedModule } from "../../play/splitter";
import type { OutputModule, RpCard } from "../../records/card";
import type { ChatMessage } from "../../records/chat";
import { useStore } from "../../stores/store";
import { Lines, ReplyBody } from "./Reply";
import { useSlice } from "../../components/useSlice";

interface Look {
  modules: readonly OutputModule[];
  sidebar: ReadonlySet<string>;
  avatar: string | null;
  name: string;
  lang: string;
}

function Avatar({ look }: { look: Look }) {
  return look.avatar ? <img class="chat-avatar" src={look.avatar} alt={t("play.avatar", { name: isolate(look.name) })} /> : null;
}

/** Who wrote a message, for screen readers; the program's opening request says so visibly. */
function Author({ ai, opening, look }: { ai: boolean; opening: boolean; look: Look }) {
  if (opening)
    return (
      <span class="chat-opening-label small" data-testid="opening-label">
        {t("play.openingLabel")}
      </span>
    );
  return <UserText class="visually-hidden" text={ai ? look.name || t("play.ai") : t("play.you")} />;
}

const userClass = (opening: boolean) => `chat-message chat-message-user${opening ? " chat-message-opening" : ""}`;

function Reply({ parsed, text, look }: { parsed: readonly ParsedModule[]; text: string; look: Look }) {
  if (text.trim() === "")
    return (
      <p class="chat-empty-reply" data-testid="empty-reply">
        {t("play.emptyReply")}
      </p>
    );
  return <ReplyBody parsed={parsed} sidebar={look.sidebar} />;
}

const MessageItem = memo(function MessageItem({ m, look, opening, ctl }: { m: ChatMessage; look: Look; opening: boolean; ctl: PlayController }) {
  const ai = m.role === "assistant";
  const side = ai ? "ai" : "user";
  const [editing, setEditing] = useState<string | null>(null);
  const parsed = useMemo(() => (ai ? splitReply(m.content, look.modules) : null), [ai, m.content, look.modules]);
  const save = async (e: Event) => {
    e.preventDefault();
    if (editing !== null && (await ctl.edit(m.messageId, editing))) setEditing(null);
  };
  return (
    <li class={ai ? "chat-message chat-message-ai" : userClass(opening)} data-testid="chat-message" data-role={m.role} data-message-id={m.messageId}>
      {ai && <Avatar look={look} />}
      <div class={`chat-bubble chat-bubble-${side}`}>
        <Author ai={ai} opening={opening} look={look} />
        {editing !== null ? (
          <form class="edit-form" onSubmit={save}>
            <textarea
              class="input edit-input"
              aria-label={t("play.editLabel")}
              value={editing}
              rows={Math.min(12, Math.max(3, editing.split("\n").length))}
              data-testid="edit-input"
              onInput={(e) => setEditing(e.currentTarget.value)}
            />
            <div class="edit-actions">
              <button type="button" class="button" data-testid="edit-cancel" onClick={() => setEditing(null)}>
                {t("common.cancel")}
              </button>
              <button type="submit" class="button button-primary" data-testid="edit-save">
                {t("common.save")}
              </button>
            </div>
          </form>
        ) : parsed ? (
          <Reply parsed={parsed} text={m.content} look={look} />
        ) : (
          <Lines text={m.content} />
        )}
        {m.isEdited && editing === null && (
          <span class="chat-edited muted small" data-testid="message-edited">
            {t("play.edited")}
          </span>
        )}
      </div>
      {editing === null && (
        <button type="button" class="icon-button message-edit" aria-label={t("play.editLabel")} data-testid="message-edit" onClick={() => setEditing(m.content)}>
          {t("play.edit")}
        </button>
      )}
    </li>
  );
});

function LiveItem({ live, look, stick }: { live: LiveReply; look: Look; stick: () => void }) {
  const view = useStore(live.view);
  useLayoutEffect(stick);
  const empty = view.modules.every((m) => m.content.trim() === "");
  return (
    <li class="chat-message chat-message-ai chat-message-live" data-testid="live-reply" data-commits={view.commits} aria-busy="true">
      <Avatar look={look} />
      <div class="chat-bubble chat-bubble-ai">
        {empty ? <span class="muted typing">{t("play.generating")}</span> : <ReplyBody parsed={view.modules} sidebar={look.sidebar} />}
      </div>
    </li>
  );
}

/** What was shown of a reply whose connection broke off: on screen only, marked as not stored. */
function BrokenItem({ broken, look }: { broken: BrokenReply; look: Look }) {
  return (
    <li class="chat-message chat-message-ai chat-message-broken" data-testid="broken-reply">
      <Avatar look={look} />
      <div class="chat-bubble chat-bubble-ai">
        <ReplyBody parsed={broken.modules} sidebar={look.sidebar} />
        <p class="chat-broken-mark" role="note" data-testid="broken-mark">
          {t("play.brokenReply")}
        </p>
      </div>
    </li>
  );
}

/** Messages shown at first, and added each time older ones are asked for. */
const PAGE = 60;

/** Index of the oldest shown message: the remembered one, else the start of the last page. */
function shownFrom(history: readonly ChatMessage[], oldestId: string | null): number {
  const at = oldestId === null ? -1 : history.findIndex((m) => m.messageId === oldestId);
  return at >= 0 ? at : Math.max(0, history.length - PAGE);
}

export function ChatLog({ ctl, card }: { ctl: PlayController; card: RpCard }) {
  const { history, turn, broken } = useSlice(ctl.state, (s) => ({ history: s.history, turn: s.turn, broken: s.broken }));
  const lang = useStore(language).code;
  const first = card.characters[0];
  const look = useMemo<Look>(
    () => ({
      modules: card.outputFormat.modules,
      sidebar: sidebarIds(card.outputFormat.modules),
      avatar: avatarSrc(first?.avatar),
      name: first?.name ?? "",
      lang,
    }),
    [card, first, lang],
  );

  // The newest messages are shown first; older ones join a page at a time, when the reader
  // scrolls to the top or asks for them. The oldest shown message is remembered by id, so
  // messages added by a turn never push others out.
  const oldestId = useRef<string | null>(null);
  const [, setOlder] = useState(0);
  const from = shownFrom(history, oldestId.current);
  oldestId.current = history[from]?.messageId ?? null;
  const ref = useRef<HTMLOListElement>(null);
  const atBottom = useRef(true);
  const keepFromBottom = useRef<number | null>(null);
  const stick = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    if (keepFromBottom.current !== null) {
      el.scrollTop = el.scrollHeight - keepFromBottom.current;
      keepFromBottom.current = null;
    } else if (atBottom.current) {
      el.scrollTop = el.scrollHeight;
    }
  }, []);
  useLayoutEffect(stick);
  // Sizes also change without a render of ours (the window, the composer, fonts arriving): a log
  // that was at its end stays there. The log's box and its newest message tell of every such
  // change, so those two are observed.
  const sizes = useMemo(() => (typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => stick())), [stick]);
  const observedLast = useRef<Element | null>(null);
  useEffect(() => () => sizes?.disconnect(), [sizes]);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!sizes || !el) return;
    sizes.observe(el);
    const last = el.lastElementChild;
    if (last === observedLast.current) return;
    if (observedLast.current) sizes.unobserve(observedLast.current);
    if (last) sizes.observe(last);
    observedLast.current = last;
  });
  const showOlder = () => {
    const el = ref.current;
    if (from === 0 || !el) return;
    keepFromBottom.current = el.scrollHeight - el.scrollTop;
    oldestId.current = history[Math.max(0, from - PAGE)]!.messageId;
    setOlder((n) => n + 1);
  };

  const empty = history.length === 0 && !turn && !broken;
  const openingId = isOpening(history[0], card) ? history[0]!.messageId : null;
  return (
    <ol
      ref={ref}
      class="chat-log"
      aria-label={t("play.log")}
      data-testid="chat-log"
      onScroll={(e) => {
        const el = e.currentTarget;
        atBottom.current = el.scrollHeight - el.scrollTop - el.clientHeight < 40;
        if (el.scrollTop < 80 && from > 0 && keepFromBottom.current === null) showOlder();
      }}
    >
      {empty && (
        <li class="empty chat-empty" data-testid="chat-empty">
          {t("play.empty")}
        </li>
      )}
      {from > 0 && (
        <li class="chat-older">
          <button type="button" class="button" data-testid="show-older" onClick={showOlder}>
            {t("play.older", { count: from })}
          </button>
        </li>
      )}
      {history
        .slice(from)
        .map((m) =>
          m.messageId === turn?.hides ? null : <MessageItem key={m.messageId} m={m} look={look} opening={m.messageId === openingId} ctl={ctl} />,
        )}
      {turn?.userText != null && (
        <li class={userClass(turn.kind === "opening")} data-testid="pending-message">
          <div class="chat-bubble chat-bubble-user">
            {turn.kind === "opening" && <Author ai={false} opening look={look} />}
            <Lines text={turn.userText} />
          </div>
        </li>
      )}
      {turn && turn.streamError === null && <LiveItem live={turn.live} look={look} stick={stick} />}
      {broken && !turn && <BrokenItem broken={broken} look={look} />}
    </ol>
  );
}
