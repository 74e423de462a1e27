// The intro page's live preview in the sandboxed card frame. The frame reloads with the new
// document 300 ms after the last edit, so typing does not reload it per keystroke. A "startGame"
// from the preview starts nothing. In a page the shell loaded again after a freeze or crash, a
// preview with a script starts paused until the author runs it. A script that differs from the
// saved one runs only once the shell holds the card as it stands (keep/keeper.ts): a script that
// loops forever loses the author nothing.
import { useEffect, useRef, useState } from "preact/hooks";
import { CardFrame, type CardFrameContent } from "../../components/CardFrame";
import { shallowEqual } from "../../components/memo";
import { previewContent } from "../../creator/preview";
import { language, t } from "../../i18n";
import { startGameData } from "../../play/newGame";
import { keeper } from "../../keep/page";
import { isRecoveredPage } from "../../recovery";
import type { CustomUI } from "../../records/records.gen";
import { useStore } from "../../stores/store";

const PREVIEW_DELAY_MS = 300;

/** Whether `js` may run only once the card is kept: a script, and not the saved one (`savedJs`, null while unknown). */
const mustKeepFirst = (js: string, savedJs: string | null) => js.trim() !== "" && js !== savedJs;

export function LivePreview({ ui, title, replyName, savedJs }: { ui: CustomUI; title: string; replyName: string; savedJs: string | null }) {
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
  // Null until a script that must be kept first is kept.
  const [content, setContent] = useState<CardFrameContent | null>(() => {
    const first = make();
    return mustKeepFirst(first.js, savedJs) ? null : first;
  });
  const [paused, setPaused] = useState(() => isRecoveredPage() && ui.customJs.trim() !== "" && ui.detailedIntroHtml.trim() !== "");
  const [startAsked, setStartAsked] = useState(false);
  const rendered = useRef(0);
  const sectionRef = useRef<HTMLElement>(null);

  useEffect(() => {
    let live = true;
    const timer = setTimeout(async () => {
      const next = make();
      if (mustKeepFirst(next.js, savedJs)) await keeper.keptWithShell();
      if (live) setContent((cur) => (cur && shallowEqual(cur, next) ? cur : next));
    }, PREVIEW_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [ui, title, replyName, lang]);

  const run = async () => {
    if (content && mustKeepFirst(content.js, savedJs)) await keeper.keptWithShell();
    setPaused(false);
  };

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
          <button type="button" class="button button-primary" data-testid="preview-run" onClick={() => void run()}>
            {t("creatorIntro.previewRun")}
          </button>
        </div>
      ) : content === null ? (
        <div class="preview-frame" aria-busy="true" />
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
