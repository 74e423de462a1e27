// The input area: the player's text, Send, Stop and Regenerate. Enter sends, Shift+Enter breaks
// the line. The text is the card's draft, kept while the page runs; a failed or stopped turn
// puts its text back. The focus comes here on entering the view, after Stop, and when the view
// hands it back (focusComposer) after a started game's intro page or an edit box closes. A
// stopped turn says so for a few seconds in a live region.
import { useEffect, useId, useRef } from "preact/hooks";
import { t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import type { Look } from "../../play/themeLook";
import { useSlice } from "../../components/useSlice";

interface ComposerProps {
  ctl: PlayController;
  canStart: boolean;
  canRegenerate: boolean;
  /** The card theme's look of the input area, the message box and the send button. */
  look: Look;
}

/** How long "stopped" stays said. */
const STOPPED_SHOWN_MS = 3000;

const boxes = new WeakMap<PlayController, HTMLTextAreaElement>();

/** Puts the focus in the message box of `ctl`'s card, when it is on screen. */
export function focusComposer(ctl: PlayController): void {
  boxes.get(ctl)?.focus();
}

export function Composer({ ctl, canStart, canRegenerate, look }: ComposerProps) {
  const { text, running, stopped } = useSlice(ctl.state, (s) => ({ text: s.draft, running: s.turn !== null, stopped: s.stopped }));
  const id = useId();
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const el = box.current!;
    boxes.set(ctl, el);
    el.focus();
    return () => {
      if (boxes.get(ctl) === el) boxes.delete(ctl);
    };
  }, [ctl]);
  useEffect(() => {
    if (!stopped) return;
    const timer = setTimeout(() => ctl.stopShown(), STOPPED_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [stopped, ctl]);

  const blank = text.trim() === "";
  const send = () => {
    if (blank || !canStart) return;
    void ctl.send(text);
  };
  return (
    <form
      class="chat-input-area"
      style={look.inputArea}
      onSubmit={(e) => {
        e.preventDefault();
        send();
      }}
    >
      <label class="visually-hidden" for={id}>
        {t("play.inputLabel")}
      </label>
      <textarea
        ref={box}
        id={id}
        class="input chat-input"
        style={look.input}
        rows={3}
        value={text}
        placeholder={t("play.input")}
        data-testid="chat-input"
        onInput={(e) => ctl.setDraft(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.shiftKey && !e.isComposing) {
            e.preventDefault();
            send();
          }
        }}
      />
      <div class="composer-actions">
        <button type="submit" class="button button-primary chat-send-btn" style={look.send} disabled={!canStart || blank} data-testid="send">
          {t("play.send")}
        </button>
        <button
          type="button"
          class="button"
          disabled={!running}
          data-testid="stop"
          onClick={() => {
            ctl.stop();
            box.current?.focus();
          }}
        >
          {t("play.stop")}
        </button>
        <button type="button" class="button" disabled={!canStart || !canRegenerate} data-testid="regenerate" onClick={() => void ctl.regenerate()}>
          {t("play.regenerate")}
        </button>
        <span class="composer-status small" role="status" data-testid="composer-status">
          {stopped ? t("play.stopped") : ""}
        </span>
      </div>
    </form>
  );
}
