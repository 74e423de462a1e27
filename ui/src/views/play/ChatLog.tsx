// The conversation: the loaded history (keyed by messageId, unchanged messages keep their
// nodes), the player's message of a running turn and the reply being streamed, or the kept text
// of a reply whose connection broke off. The log keeps to its bottom while the reader is there.
// A new game's automatic opening request is labelled as the program's; an empty reply says so.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { memo } from "../../components/memo";
import { Shield, shieldKind } from "../../components/shield";
import { Picture } from "../../components/Picture";
import { UserText } from "../../components/Text";
import { boundedName, isolate } from "../../format";
import { language, t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { isOpening, sidebarIds } from "../../play/display";
import type { LiveReply } from "../../play/liveReply";
import type { BrokenReply } from "../../play/state";
import { splitReply, type ParsedModule } from "../../play/splitter";
import { NEWEST, newer, older, oldest, spanOf, windowOf, type LogWindow } from "../../play/logWindow";
import type { ChatMessage, OutputModule, RpCard } from "../../records/records.gen";
import { useStore } from "../../stores/store";
import { chooseModel } from "../../play/model";
import { useSettings } from "../../stores/settings";
import { Lines, ReplyBody } from "./Reply";
import { useSlice } from "../../components/useSlice";
import { focusComposer } from "./Composer";

interface Look {
  modules: readonly OutputModule[];
  sidebar: ReadonlySet<string>;
  avatar: string | null;
  name: string;
  lang: string;
}

function Avatar({ look }: { look: Look }) {
  return look.avatar ? <Picture class="chat-avatar" compact value={look.avatar} alt={t("play.avatar", { name: isolate(boundedName(look.name)) })} /> : null;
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

// The program's controls among the messages (a message's "编辑", the way to older or newer
// messages, the edit form) are shields: the card styles the message around them, never the
// controls, and whatever it draws stays inside the story's box with them. They sit on the highest
// layer there is, above every box of their own message; each row of the log keeps what it draws to
// itself and the log draws nothing over its rows (pageGuard.ts), so no other message lies over them.
const TOP = "2147483647";
const MESSAGE_ACTIONS = shieldKind({ display: "flex", flex: "none", "align-self": "center", position: "relative", "z-index": TOP });
const EDIT_FORM = shieldKind({ display: "block", position: "relative", "z-index": TOP });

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

/** A message's edit box: it takes the focus when it opens, the caret after the text; Escape cancels. */
function EditForm({ text, onText, onSave, onCancel }: { text: string; onText: (v: string) => void; onSave: (e: Event) => void; onCancel: () => void }) {
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const el = box.current!;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);
  return (
    <form class="edit-form" onSubmit={onSave}>
      <textarea
        ref={box}
        class="input edit-input"
        aria-label={t("play.editLabel")}
        value={text}
        rows={Math.min(12, Math.max(3, text.split("\n").length))}
        data-testid="edit-input"
        onInput={(e) => onText(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape" && !e.isComposing) {
            e.preventDefault();
            onCancel();
          }
        }}
      />
      <div class="edit-actions">
        <button type="button" class="button" data-testid="edit-cancel" onClick={onCancel}>
          {t("common.cancel")}
        </button>
        <button type="submit" class="button button-primary" data-testid="edit-save">
          {t("common.save")}
        </button>
      </div>
    </form>
  );
}

const MessageItem = memo(function MessageItem({ m, look, opening, ctl }: { m: ChatMessage; look: Look; opening: boolean; ctl: PlayController }) {
  const ai = m.role === "assistant";
  const side = ai ? "ai" : "user";
  const [editing, setEditing] = useState<string | null>(null);
  const parsed = useMemo(() => (ai ? splitReply(m.content, look.modules) : null), [ai, m.content, look.modules]);
  // A closed edit box hands the focus to the message box.
  const close = () => {
    setEditing(null);
    focusComposer(ctl);
  };
  const save = async (e: Event) => {
    e.preventDefault();
    if (editing !== null && (await ctl.edit(m.messageId, editing))) close();
  };
  return (
    <li class={ai ? "chat-message chat-message-ai" : userClass(opening)} data-testid="chat-message" data-role={m.role} data-message-id={m.messageId}>
      {ai && <Avatar look={look} />}
      <div class={`chat-bubble chat-bubble-${side}`}>
        <Author ai={ai} opening={opening} look={look} />
        {editing !== null ? (
          <Shield kind={EDIT_FORM}>
            <EditForm text={editing} onText={setEditing} onSave={(e) => void save(e)} onCancel={close} />
          </Shield>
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
        <Shield kind={MESSAGE_ACTIONS}>
          <button
            type="button"
            class="icon-button message-edit"
            aria-label={t("play.editLabel")}
            data-testid="message-edit"
            onClick={() => setEditing(m.content)}
          >
            {t("play.edit")}
          </button>
        </Shield>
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

/** A key press that moves a text caret, not the log. */
const inField = (t: EventTarget | null) => t instanceof HTMLElement && (t.isContentEditable || t.matches("input, textarea, select"));

export function ChatLog({ ctl, card, slot }: { ctl: PlayController; card: RpCard; slot?: string }) {
  const { history, turn, broken } = useSlice(ctl.state, (s) => ({ history: s.history, turn: s.turn, broken: s.broken }));
  const lang = useStore(language).code;
  // Without a model "新游戏" is disabled: the empty log then says what comes first.
  const hasModel = chooseModel(useSettings()) !== null;
  const first = card.characters[0];
  const look = useMemo<Look>(
    () => ({
      modules: card.outputFormat.modules,
      sidebar: sidebarIds(card.outputFormat.modules),
      avatar: first?.avatar || null,
      name: first?.name ?? "",
      lang,
    }),
    [card, first, lang],
  );

  // A bounded run of the history is rendered (play/logWindow.ts): it opens on the newest
  // messages, gains a page at the end the reader nears and drops one at the other end. Home and
  // End go to the oldest and the newest message; a new turn brings the log to its end.
  // The run is held by the ids of its ends as rendered, so messages that turns add join it (up to
  // its bound) instead of pushing others out.
  const win = useRef<LogWindow>(NEWEST);
  const [, redraw] = useState(0);
  // Whether the log keeps to its newest message: set when the reader reaches the end, cleared when
  // they scroll up from it.
  const pinned = useRef(true);
  // Set while a change of the run is on its way to the document: the message kept in place
  // (its id and its distance from the log's top), or where the log goes.
  const moving = useRef<{ id: string; offset: number } | "top" | "bottom" | null>(null);
  // A new turn (a live reply not seen before) brings the log to its newest message, in the same
  // render that shows the turn.
  const seenLive = useRef<LiveReply | null>(null);
  const live = turn?.live ?? null;
  if (live !== seenLive.current) {
    seenLive.current = live;
    if (live) {
      win.current = NEWEST;
      pinned.current = true;
      moving.current = "bottom";
    }
  }
  const span = spanOf(history, win.current);
  win.current = windowOf(history, span.from, span.to);
  const setWin = (next: LogWindow) => {
    win.current = next;
    redraw((n) => n + 1);
  };
  const ref = useRef<HTMLOListElement>(null);
  const lastTop = useRef(0);
  const following = span.to === history.length;
  const stick = useCallback(() => {
    const el = ref.current;
    if (el && pinned.current && moving.current === null) el.scrollTop = el.scrollHeight;
  }, []);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const m = moving.current;
    moving.current = null;
    if (m === "top") el.scrollTop = 0;
    else if (m !== null && m !== "bottom") {
      const kept = el.querySelector(`[data-message-id="${CSS.escape(m.id)}"]`);
      if (kept) el.scrollTop += kept.getBoundingClientRect().top - el.getBoundingClientRect().top - m.offset;
    }
    if (pinned.current && following) el.scrollTop = el.scrollHeight;
    lastTop.current = el.scrollTop;
  });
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

  /** Renders the run `next`, keeping the first message in view where it is. */
  const moveKeeping = (next: LogWindow) => {
    const el = ref.current;
    if (!el || moving.current !== null) return;
    const top = el.getBoundingClientRect().top;
    const seen = [...el.querySelectorAll<HTMLElement>("[data-message-id]")].find((e) => e.getBoundingClientRect().bottom > top);
    if (seen) moving.current = { id: seen.dataset.messageId!, offset: seen.getBoundingClientRect().top - top };
    setWin(next);
  };
  const toNewest = () => {
    pinned.current = true;
    moving.current = "bottom";
    setWin(NEWEST);
    stick();
  };
  const toOldest = () => {
    pinned.current = false;
    moving.current = "top";
    setWin(oldest(history));
  };

  const onScroll = (el: HTMLOListElement) => {
    const gap = el.scrollHeight - el.scrollTop - el.clientHeight;
    if (gap < 40 && following) pinned.current = true;
    else if (el.scrollTop < lastTop.current - 1) pinned.current = false;
    lastTop.current = el.scrollTop;
    if (moving.current !== null) return;
    if (el.scrollTop < el.clientHeight && span.from > 0) moveKeeping(older(history, span));
    else if (gap < el.clientHeight && !following) moveKeeping(newer(history, span));
  };

  const empty = history.length === 0 && !turn && !broken;
  const openingId = isOpening(history[0], card) ? history[0]!.messageId : null;
  // The list role is stated: WebKit drops it from a list drawn without markers. The log takes the
  // focus, so that its keys (Home, End, the page keys) reach it.
  return (
    <ol
      ref={ref}
      slot={slot}
      class="chat-log"
      role="list"
      aria-label={t("play.log")}
      data-testid="chat-log"
      tabIndex={0}
      onScroll={(e) => onScroll(e.currentTarget)}
      onKeyDown={(e) => {
        if (e.altKey || e.metaKey || e.shiftKey || inField(e.target) || (e.key !== "Home" && e.key !== "End")) return;
        e.preventDefault();
        if (e.key === "End") toNewest();
        else toOldest();
      }}
    >
      {empty && (
        <li class="empty chat-empty" data-testid="chat-empty">
          {t(hasModel ? "play.empty" : "play.emptyNoModel")}
        </li>
      )}
      {span.from > 0 && (
        <li class="chat-more">
          <Shield kind={MESSAGE_ACTIONS}>
            <button type="button" class="button" data-testid="show-older" onClick={() => moveKeeping(older(history, span))}>
              {t("play.older", { count: span.from })}
            </button>
          </Shield>
        </li>
      )}
      {history
        .slice(span.from, span.to)
        .map((m) => (m.messageId === turn?.hides ? null : <MessageItem key={m.messageId} m={m} look={look} opening={m.messageId === openingId} ctl={ctl} />))}
      {!following && (
        <li class="chat-more">
          <Shield kind={MESSAGE_ACTIONS}>
            <button type="button" class="button" data-testid="show-newer" onClick={() => moveKeeping(newer(history, span))}>
              {t("play.newer", { count: history.length - span.to })}
            </button>
          </Shield>
        </li>
      )}
      {following && turn?.userText != null && (
        <li class={userClass(turn.kind === "opening")} data-testid="pending-message">
          <div class="chat-bubble chat-bubble-user">
            {turn.kind === "opening" && <Author ai={false} opening look={look} />}
            <Lines text={turn.userText} />
          </div>
        </li>
      )}
      {following && turn && turn.streamError === null && <LiveItem live={turn.live} look={look} stick={stick} />}
      {following && broken && !turn && <BrokenItem broken={broken} look={look} />}
    </ol>
  );
}
