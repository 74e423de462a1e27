// The shell's own keys. The shell takes them before the web view does, so nothing in the page
// can swallow them: not even a card's intro page that holds the focus inside its frame. On Escape
// it calls escape(), and hands the key on to the page as usual only when that answers false; on
// Alt+Home it calls home(), and the page never sees the key.
import { dismissDialogs } from "./components/dialogs";
import { navigate } from "./routes";

type Handler = () => void;

// Newest last: Escape belongs to the innermost registration.
const escapeHandlers: Handler[] = [];

/** While registered, the shell's Escape calls `fn`. Returns the function that removes it. */
export function onShellEscape(fn: Handler): () => void {
  escapeHandlers.push(fn);
  return () => {
    const i = escapeHandlers.lastIndexOf(fn);
    if (i >= 0) escapeHandlers.splice(i, 1);
  };
}

export const shellKeys = Object.freeze({
  /** True when a registration took the key. */
  escape(): boolean {
    const handler = escapeHandlers.at(-1);
    if (!handler) return false;
    handler();
    return true;
  },
  /**
   * Back to the card list from any view, closing the view's open dialogs as Escape would; a
   * view's leave guard still asks first.
   */
  home(): void {
    dismissDialogs();
    navigate({ name: "cards" });
  },
});

/** The name under which the shell finds the keys in the page's window. */
export const SHELL_KEYS_NAME = "__VELMORA_SHELL_KEYS__";

/** Makes the keys reachable for the shell; once, at boot. */
export function installShellKeys(target: object = window): void {
  Object.defineProperty(target, SHELL_KEYS_NAME, { value: shellKeys });
}
