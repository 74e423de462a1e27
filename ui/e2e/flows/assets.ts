// A card's asset library: upload through the file button, the list with its thumbnail and total,
// retag, delete, the back end's limit text, and a WAV listed without a player.
import { $, $$, call, click, el, fill, query, texts, waitFor } from "../driver";

const cardId = () => location.hash.split("/")[2] ?? "";
const listed = () => call("list_assets", { cardId: cardId() });
const rows = (n: number) => waitFor(`${n} rows`, () => $$("asset-item").length === n);

/** From the card list (after a reload): the selected card's library, empty. */
export async function openFromList() {
  await waitFor("boot", () => document.documentElement.dataset.ready);
  await click("card-assets");
  await el("asset-empty");
}

/**
 * Uploads the chooser's PNG: the names, types, the thumbnail's width and kind, the total's bytes,
 * the stored size and tags, and the total's text.
 */
export async function uploadPicture() {
  await click("asset-file-input");
  await rows(1);
  const img = await waitFor("the thumbnail", () => {
    const i = query<HTMLImageElement>("asset-thumb");
    return i && i.complete && i.naturalWidth > 0 && i;
  });
  const list = await listed();
  return [
    texts("asset-name"),
    texts("asset-type"),
    img.naturalWidth,
    img.src.startsWith("data:image/png;base64,"),
    Number($("asset-total").dataset.bytes),
    list[0]?.fileSize,
    list[0]?.tags,
    $("asset-total").textContent,
  ];
}

export async function retag() {
  await click("asset-retag");
  const d = await el("retag-dialog");
  await fill("dialog-input", "晨，雾, ,晨", d);
  await click("dialog-confirm", d);
  await waitFor("the tags", () => $("asset-tags").textContent === "晨雾晨");
  return [(await listed())[0]?.tags, $("asset-tags").textContent];
}

/** The creator's way back to the library: whether it lands on this card's library. */
export async function backFromCreator() {
  const id = cardId();
  await click("assets-edit-card");
  await el("creator-view");
  await click("creator-assets");
  await el("asset-item");
  return location.hash === "#/assets/" + id;
}

export async function deleteAsset() {
  await click("asset-delete");
  await click("dialog-confirm", await el("delete-asset-dialog"));
  await el("asset-empty");
  return [await listed(), $("asset-total").dataset.bytes];
}

/** Uploads the chooser's oversized image: the error's text and role, what is stored, the empty list. */
export async function uploadRefused() {
  await click("asset-file-input");
  const box = await el("asset-upload-error");
  return [texts("asset-upload-error-text"), box.getAttribute("role"), await listed(), !!query("asset-empty")];
}

/** Uploads the chooser's WAV: the row's kind, type and size, whether it has a player, any error. */
export async function uploadAudio() {
  await click("asset-file-input");
  await rows(1);
  const row = $("asset-item");
  return [row.dataset.kind, texts("asset-type"), texts("asset-size"), !!row.querySelector("img, audio, video"), !!query("asset-upload-error")];
}

/** Uploads the chooser's file of a type the library does not take: the refusal and its hint line. */
export async function uploadRefusedWithHint() {
  await click("asset-file-input");
  await el("asset-upload-error");
  return [texts("asset-upload-error-text"), texts("asset-upload-error-hint")];
}
