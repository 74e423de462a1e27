// The card's name, opening message and cover.
import type { VNode } from "preact";
import { useState } from "preact/hooks";
import { readDataUrl } from "../../assets/upload";
import { mibText } from "../../assets/size";
import { COVER_ACCEPT, COVER_MAX_BYTES, coverRefusal } from "../../creator/cover";
import { t } from "../../i18n";
import type { TabProps } from "./edit";
import { FileButton } from "../../components/FileButton";
import { Picture } from "../../components/Picture";
import { pictureRefusal } from "../../pictures/check";
import { tx } from "../../components/Text";
import { TextArea, TextField } from "./controls";

export function BasicTab({ card, edit }: TabProps) {
  const [refusal, setRefusal] = useState<VNode | string | null>(null);
  const cover = card.coverImage ?? "";

  const pickCover = async ([file]: File[]) => {
    setRefusal(null);
    const why = coverRefusal(file!.type, file!.size);
    if (why) {
      const limit = mibText(COVER_MAX_BYTES);
      setRefusal(why === "type" ? t("creator.basic.coverType") : t("creator.basic.coverSize", { size: mibText(file!.size, "up"), limit }));
      return;
    }
    try {
      const url = await readDataUrl(file!);
      const refused = pictureRefusal(file!.name, url);
      if (refused) return setRefusal(refused);
      edit("coverImage", () => url);
    } catch {
      setRefusal(tx("creator.readFailed", { name: file!.name }));
    }
  };

  return (
    <div class="tab-body">
      <TextField label={t("creator.basic.name")} value={card.cardName} onValue={(v) => edit("cardName", () => v)} testId="card-name" />
      <TextArea
        label={t("creator.basic.opening")}
        value={card.openingMessage}
        onValue={(v) => edit("openingMessage", () => v)}
        hint={t("creator.basic.openingHint")}
        rows={5}
        testId="opening-message"
      />
      <section class="subsection" aria-labelledby="cover-heading">
        <h2 id="cover-heading">{t("creator.basic.cover")}</h2>
        <div class="cover-row">
          {cover ? (
            <Picture class="cover-image" value={cover} alt={t("creator.basic.coverAlt")} testId="cover-image" />
          ) : (
            <div class="cover-image cover-empty muted small" data-testid="cover-empty">
              {t("creator.basic.noCover")}
            </div>
          )}
          <div class="stack">
            <div class="toolbar">
              <FileButton label={t("creator.basic.coverUpload")} accept={COVER_ACCEPT} onFiles={(f) => void pickCover(f)} testId="cover-upload" />
              {cover && (
                <button
                  type="button"
                  class="button button-danger-quiet"
                  onClick={() => {
                    setRefusal(null);
                    edit("coverImage", () => "");
                  }}
                  data-testid="cover-remove"
                >
                  {t("creator.basic.coverRemove")}
                </button>
              )}
            </div>
            <p class="muted small">{t("creator.basic.coverHint", { limit: mibText(COVER_MAX_BYTES) })}</p>
            {refusal && (
              <p class="error-box" role="alert" data-testid="cover-error">
                {refusal}
              </p>
            )}
          </div>
        </div>
      </section>
    </div>
  );
}
