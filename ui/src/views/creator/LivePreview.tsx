// The intro page's live preview in the sandboxed card frame. The frame reloads with the new
// document 300 ms after the last edit, so typing does not reload it per keystroke. A "startGame"
// from the preview starts nothing. In a page the shell loaded again after a freeze or crash, a
// preview with a script starts paused until the author runs it.
import { useEffect, useRef, useState } from "preact/hooks";
import { CardFrame } from "../../components/CardFrame";
import { shallowEqual } from "../../components/memo";
import { previewContent } from "../../creator/preview";
import { language, t } from "../../i18n";
import { startGameData } from "../../play/newGame";
import { isRecoveredPage } from "../../recovery";
import type { CustomUI } from "../../records/records.gen";
import { useStore } from "../../stores/store";

const PREVIEW_DELAY_MS = 300;

export function LivePreview({ ui, title, replyName }: { ui: CustomUI; title: string; replyName: string }) {
  const lang = useStore(language).code;
  const make = () =>
    previewContent(ui, {
      title: title || t("creatorIntro.sample.title"),
      replyName: replyName || t("creatorIntro.sample.character"),
      ai1: t("creatorIntro.sample.ai1"),
      user: t("creatorIntro.sample.user"),
      ai2: t("creatorIntro.sample.ai2"),
      placeholder: t("creatorIntro.sample.placeholder"),
      send: t("creatorIntro.sample.send"),
    });
  const [content, setContent] = useState(make);
  const [paused, setPaused] = useState(() => isRecoveredPage() && content.js.trim() !== "");
  const [startAsked, setStartAsked] = useState(false);
  const rendered = useRef(0);
  const sectionRef = useRef<HTMLElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => {
      const next = make();
      setContent((cur) => (shallowEqual(cur, next) ? cur : next));
    }, PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [ui, title, replyName, lang]);

  return (
    <section class="preview" aria-labelledby="preview-heading" ref={sectionRef} data-testid="intro-preview">
      <h2 id="preview-heading">{t("creatorIntro.preview")}</h2>
      {startAsked && (
        <p class="notice small" role="status" data-testid="preview-start-note">
          {t("creatorIntro.previewNote")}
        </p>
      )}
      {paused ? (
        <div class="preview-frame preview-paused" data-testid="preview-paused">
          <p>{t("creatorIntro.previewPaused")}</p>
          <button type="button" class="button button-primary" data-testid="preview-run" onClick={() => setPaused(false)}>
            {t("creatorIntro.previewRun")}
          </button>
        </div>
      ) : (
        <CardFrame
          content={content}
          title={t("creatorIntro.previewFrame")}
          class="preview-frame"
          testId="preview-frame"
          onMessage={(data) => {
            // The message that would start a pending game in play.
            if (startGameData(data, true) !== null) setStartAsked(true);
          }}
          onRendered={() => {
            // Counted on the element for tests and benchmarks: one per frame load.
            rendered.current++;
            sectionRef.current?.setAttribute("data-rendered", String(rendered.current));
          }}
        />
      )}
    </section>
  );
}
