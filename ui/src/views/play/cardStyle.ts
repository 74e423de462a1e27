// The open card's stylesheet, in force in the whole window while play shows the card: one
// <style id="card-custom-style"> in the head, its text replaced when it changes, removed when
// the view leaves the card or the text turns blank.
import { useLayoutEffect } from "preact/hooks";

const CARD_STYLE_ID = "card-custom-style";

function applyCardStyle(css: string | null | undefined): void {
  let el = document.getElementById(CARD_STYLE_ID);
  if (!css || css.trim() === "") {
    el?.remove();
    return;
  }
  if (!el) {
    el = document.createElement("style");
    el.id = CARD_STYLE_ID;
    document.head.append(el);
  }
  if (el.textContent !== css) el.textContent = css;
}

/** Applies the stylesheet before the view is painted, so the card never shows unstyled. */
export function useCardStyle(css: string | null | undefined): void {
  useLayoutEffect(() => applyCardStyle(css), [css]);
  useLayoutEffect(() => () => applyCardStyle(null), []);
}
