// The input area: the player's text, Send, Stop and Regenerate. Enter sends, Shift+Enter breaks
// the line. The text is the card's draft, kept while the page runs; a failed turn puts its text
// back. Entering the view puts the focus here.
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

export function Composer({ ctl, canStart, canRegenerate, look }: ComposerProps) {
  const { text, running } = useSlice(ctl.state, (s) => ({ text: s.draft, running: s.turn !== null }));
  const id = useId();
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => box.current?.focus(), []);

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
        <button type="button" class="button" disabled={!running} data-testid="stop" onClick={() => ctl.stop()}>
          {t("play.stop")}
        </button>
        <button type="button" class="button" disabled={!canStart || !canRegenerate} data-testid="regenerate" onClick={() => void ctl.regenerate()}>
          {t("play.regenerate")}
        </button>
      </div>
    </form>
  );
}
