// Pictures that would take gigabytes to decode (a real 23000 × 23000 PNG of a few dozen KB): a
// card that carries them, imported, shows a note in their place in play, in the creator and in
// the asset library; nothing decodes them, and the card keeps them as they are.
import type { RpCard } from "../../src/records/records.gen";
import { makeCard, openPlay } from "../cards";
import { $, $$, call, click, el, query, texts, waitFor } from "../driver";

const url = (data: string) => "data:image/png;base64," + data;

// The imported card of this run, and the picture it carries (bare Base64).
let card = "";
let data = "";

/** A card with the picture (bare Base64) as cover, avatar, portrait and multi-angle picture, exported and imported: the imported card's id. */
export async function importedCard({ picture: bare }: { picture: string }) {
  data = bare;
  const picture = url(data);
  const id = await makeCard("巨图", {
    coverImage: picture,
    characters: [
      {
        characterId: "c1",
        name: "林",
        personality: "",
        appearance: "",
        initialRelationship: "",
        avatar: picture,
        portrait: picture,
        multiAnglePortraits: [picture],
      },
    ],
  });
  const exported = await call("export_card", { cardId: id, includeHistory: false });
  card = (JSON.parse(await call("import_card", { filePath: exported })) as RpCard).cardId;
  return card;
}

// Whether any element of the page decodes the picture: an <img> or an image whose source is it.
function decoded(): boolean {
  return [...document.querySelectorAll("img")].some((i) => i.src.includes(data.slice(0, 200)));
}

const notes = () => $$("picture-withheld").map((e) => [e.getAttribute("role"), e.getAttribute("aria-label")]);

/** Opens the card in play: the notes standing for its avatar, whether anything decoded the picture, and the time to the history. */
export async function inPlay() {
  const start = performance.now();
  await openPlay(card);
  await waitFor("a reply with its avatar's note", () => query("chat-message") && query("picture-withheld"));
  return { notes: notes(), decoded: decoded(), ms: Math.round(performance.now() - start) };
}

/** Opens the card in the creator: the cover's note, then the character's three notes, and the refused cut. */
export async function inCreator() {
  location.hash = "#/create/" + encodeURIComponent(card);
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === card && query("card-name"));
  const cover = (await el("picture-withheld")).textContent;
  await click("tab-characters");
  await el("panel-characters");
  await waitFor("three notes", () => $$("picture-withheld").length === 3);
  const character = $$("picture-withheld").map((e) => e.textContent);
  await click("portrait-cut");
  const refusal = (await el("picture-error")).textContent;
  $("picture-withheld").scrollIntoView({ block: "center" });
  return { cover, character, refusal, decoded: decoded() };
}

/** The creator's cover button given the chooser's picture: its refusal, and whether the cover shown is still the note. */
export async function coverRefused() {
  await click("tab-basic");
  await el("panel-basic");
  $("cover-upload").click();
  const refusal = (await el("cover-error")).textContent;
  return [refusal, !!query("picture-withheld") && !query("cover-image")];
}

/** The card as stored: whether its cover and the character's pictures are the picture itself. */
export async function kept() {
  const stored: RpCard = JSON.parse(await call("load_card", { cardId: card }));
  const c = stored.characters[0]!;
  return [stored.coverImage, c.avatar, c.portrait, ...(c.multiAnglePortraits ?? [])].map((p) => p === url(data));
}

/** The card's asset library with a stored picture of that size: the row's note, and whether anything decoded it. */
export async function inLibrary() {
  location.hash = "#/assets/" + encodeURIComponent(card);
  await el("asset-item");
  const note = await el("picture-withheld");
  return [note.textContent, note.title, texts("asset-name"), decoded()];
}

/** From the card list, an import of the chooser's file: the error dialog's text, and whether a card was added. */
export async function importRefused() {
  location.hash = "#/cards";
  await el("card-list-view");
  const before = (await call("list_cards")).length;
  await click("import-card");
  const d = await el("error-dialog");
  const text = $("dialog-message", d).textContent;
  await click("dialog-close", d);
  return [text, (await call("list_cards")).length === before];
}
