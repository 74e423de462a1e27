// The shell's downloads, file chooser and real input, as the page meets them.
import { centreOf, query, sleep, waitFor } from "../driver";

let location0 = "";

/** Notes where the page is, for stayed(). */
export async function noteLocation() {
  location0 = location.href;
}

/** After a moment: whether the page is where noteLocation() found it, still on the card list. */
export async function stayed() {
  await sleep(500);
  return [location.href === location0, !!query("card-list-view")];
}

/** An image input of the test's own, clicked: the chosen file's name, type, size and second byte. */
export async function chooseImage() {
  const input = document.createElement("input");
  input.type = "file";
  input.accept = "image/png";
  document.body.append(input);
  const changed = new Promise((r) => input.addEventListener("change", r, { once: true }));
  input.click();
  await changed;
  const file = input.files?.[0];
  if (!file) throw new Error("no file chosen");
  const bytes = new Uint8Array(await file.arrayBuffer());
  input.remove();
  return [file.name, file.type, bytes.length, bytes[1]];
}

// A field of the test's own that logs its key events (key, trusted).
let keyField: HTMLInputElement | null = null;
let keys: [string, boolean][] = [];

/** Adds the key-logging field. */
export async function addKeyField() {
  const input = document.createElement("input");
  input.style.cssText = "position:fixed;left:40px;top:40px;width:300px;height:40px;z-index:9";
  keys = [];
  input.addEventListener("keydown", (e) => keys.push([e.key, e.isTrusted]));
  document.body.append(input);
  keyField = input;
}

/** The key-logging field's centre, for a real click. */
export async function keyFieldCentre() {
  if (!keyField) throw new Error("no key field");
  return centreOf(keyField);
}

/** Once eight keys have come: the field's text, whether Escape left it, the keys, and whether all were trusted. */
export async function keyFieldResult() {
  const input = keyField;
  if (!input) throw new Error("no key field");
  await waitFor("the last key", () => keys.length >= 8);
  const value = input.value;
  input.remove();
  return [value, document.activeElement === document.body, keys.map(([k]) => k).join(","), keys.every(([, t]) => t)];
}
