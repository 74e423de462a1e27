// The input area: the player's text, Send, Stop and Regenerate. Enter sends, Shift+Enter breaks
// the line. A failed turn puts its text back here.
import { useEffect, useId, useState } from "preact/hooks";
import { t } from "../../i18n";
import { useStore } from "../../stores/store";
import type { PlaySession } from "./session";

export function Composer({ session, canStart, canRegenerate }: { session: PlaySession; canStart: boolean; canRegenerate: boolean }) {
  const [text, setText] = useState("");
  const draft = useStore(session.draft);
  const { turn } = useStore(session.state);
  const id = useId();
  useEffect(() => {
    if (draft) setText(draft.text);
  }, [draft]);

  const blank = text.trim() === "";
  const send = () => {
    if (blank || !canStart) return;
    setText("");
    void session.send(text);
  };
  return (
    <form
      class="chat-input-area"
      onSubmit={(e) => {
        e.preventDefault();
        send();
      }}
    >
      <label class="visually-hidden" for={id}>
        {t("play.inputLabel")}
      </label>
      <textarea
        id={id}
        class="input chat-input"
        rows={3}
        value={text}
        placeholder={t("play.input")}
        data-testid="chat-input"
        onInput={(e) => setText(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.shiftKey && !e.isComposing) {
            e.preventDefault();
            send();
          }
        }}
      />
      <div class="composer-actions">
        <button type="submit" class="button button-primary chat-send-btn" disabled={!canStart || blank} data-testid="send">
          {t("play.send")}
        </button>
        <button type="button" class="button" disabled={turn === null} data-testid="stop" onClick={() => void session.stop()}>
          {t("play.stop")}
        </button>
        <button type="button" class="button" disabled={!canStart || !canRegenerate} data-testid="regenerate" onClick={() => void session.regenerate()}>
          {t("play.regenerate")}
        </button>
      </div>
    </form>
  );
}
