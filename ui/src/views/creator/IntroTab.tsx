// The intro page: its HTML (with pictures appended from the asset store), the stylesheet with the
// preset themes, the script, and the live preview. Code is edited in plain monospace text areas.
import { useState } from "preact/hooks";
import { confirmDialog } from "../../components/dialogs";
import { appendPicture } from "../../creator/preview";
import { isOneOf } from "../../creator/lists";
import { detectTheme, THEME_IDS, THEMES } from "../../creator/themes";
import { playerDataKeys } from "../../creator/playerData";
import { isolate } from "../../format";
import { language, t } from "../../i18n";
import { useStore } from "../../stores/store";
import type { CustomUI } from "../../records/records.gen";
import { AssetPicker } from "./AssetPicker";
import { SelectField, TextArea } from "./controls";
import type { TabProps } from "./edit";
import { LivePreview } from "./LivePreview";

/** Which names the intro page's playerData must use, or that the card has none to use. */
function PlayerDataNote({ fields }: { fields: TabProps["card"]["playerCustomFields"] }) {
  const locale = useStore(language).locale;
  const keys = playerDataKeys(fields);
  const names = new Intl.ListFormat(locale, { type: "conjunction" }).format(keys.map((k) => t("creatorIntro.quoted", { name: isolate(k) })));
  return (
    <p class={keys.length === 0 ? "notice small" : "muted small"} data-testid="intro-player-data">
      {keys.length === 0 ? t("creatorIntro.playerDataNoFields") : t("creatorIntro.playerData", { names })}
    </p>
  );
}

/** `savedJs`: the script as last loaded or saved, null while unknown. */
export function IntroTab({ card, edit, savedJs }: TabProps & { savedJs: string | null }) {
  const ui = card.customUi;
  const [picking, setPicking] = useState(false);
  // Re-renders the theme select after a refused choice, so it shows the stylesheet's theme again.
  const [, redraw] = useState(0);
  const set = (change: Partial<CustomUI>) => edit("customUi", (u) => ({ ...u, ...change }));
  const theme = detectTheme(ui.customCss);

  const chooseTheme = async (id: string) => {
    if (id === theme || !isOneOf(THEME_IDS, id)) return;
    if (theme === "custom" && ui.customCss.trim() !== "") {
      const ok = await confirmDialog({
        title: t("creatorIntro.replaceTitle"),
        message: t("creatorIntro.replaceBody"),
        confirmLabel: t("creatorIntro.replace"),
        danger: true,
        testId: "replace-css-dialog",
      });
      if (!ok) {
        redraw((n) => n + 1);
        return;
      }
    }
    set({ customCss: THEMES[id] });
  };

  return (
    <div class="tab-body intro">
      <div class="intro-editors">
        <TextArea
          label={t("creatorIntro.html")}
          value={ui.detailedIntroHtml}
          onValue={(v) => set({ detailedIntroHtml: v })}
          hint={t("creatorIntro.htmlHint")}
          rows={10}
          code
          testId="intro-html"
        />
        <PlayerDataNote fields={card.playerCustomFields} />
        <div class="toolbar">
          <button type="button" class="button" onClick={() => setPicking(true)} data-testid="intro-append-picture">
            {t("creatorIntro.appendPicture")}
          </button>
        </div>
        <SelectField
          label={t("creatorIntro.theme")}
          value={theme}
          options={[
            ...THEME_IDS.map((id) => ({ value: id, label: t(`creatorIntro.themes.${id}`) })),
            ...(theme === "custom" ? [{ value: "custom", label: t("creatorIntro.themes.custom"), disabled: true }] : []),
          ]}
          onValue={(v) => void chooseTheme(v)}
          testId="intro-theme"
        />
        {ui.customCss.trim() === "" && <p class="muted small">{t("creatorIntro.blankCss")}</p>}
        <TextArea label={t("creatorIntro.css")} value={ui.customCss} onValue={(v) => set({ customCss: v })} rows={10} code testId="intro-css" />
        <TextArea label={t("creatorIntro.js")} value={ui.customJs} onValue={(v) => set({ customJs: v })} rows={8} code testId="intro-js" />
      </div>
      <LivePreview ui={ui} title={card.cardName.trim()} replyName={card.characters[0]?.name.trim() ?? ""} savedJs={savedJs} />
      {picking && (
        <AssetPicker
          cardId={card.cardId}
          onClose={() => setPicking(false)}
          onPick={({ asset, data }) => {
            setPicking(false);
            edit("customUi", (u) => ({ ...u, detailedIntroHtml: appendPicture(u.detailedIntroHtml, asset.mimeType, data) }));
          }}
        />
      )}
    </div>
  );
}
