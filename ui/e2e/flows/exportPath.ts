// The chat export says where the shell saved the file.
import type { TestId } from "../../src/testIds";
import { $, $$, call, click, query, waitFor } from "../driver";

let exportCard = "";

export async function createCard() {
  exportCard = JSON.parse(await call("create_card", { name: "雾港" })).cardId;
}

export const cardId = async () => exportCard;

/** Opens the card in play; from now on every new Date() of the page is the same moment, so a second export takes the same name. */
export async function openWithFixedClock() {
  location.hash = "#/play/" + encodeURIComponent(exportCard);
  await waitFor("the history", () => $$("chat-message").length === 2);
  const fixed = new Date();
  const Real = Date;
  window.Date = class extends Real {
    constructor(...a: ConstructorParameters<DateConstructor> | []) {
      super(...((a.length ? a : [fixed]) as [Date]));
    }
  } as DateConstructor;
}

/** Exports with `button`: the notice's label, the path shown, whether it can be selected, export_chat's text in `format`. */
export async function exportWith({ button, format }: { button: TestId; format: string }) {
  const before = query("chat-export-path")?.textContent;
  await click(button);
  const path = await waitFor("the saved path", () => query("chat-export-path")?.textContent !== before && query("chat-export-path"));
  const text = await call("export_chat", { cardId: exportCard, format });
  const style = getComputedStyle(path);
  return [$("chat-export-notice").querySelector("span")?.textContent, path.textContent, style.userSelect ?? style.webkitUserSelect, text];
}

export async function closeNotice() {
  const button = $("chat-export-notice").querySelector("button");
  if (!button) throw new Error("the notice has no close button");
  await click(button);
  await waitFor("gone", () => !query("chat-export-notice"));
}
