// What the shell asks the page, through an object it finds in the page's window: whether the
// window may close (a view with unsaved work asks the user first), and what the page keeps with
// the shell across a reload (keep/keeper.ts).
//
// Closing: the shell calls closeRequested() and needs its answer at once ("close", or "ask"
// while the user is asked); a page that does not answer soon counts as frozen and the window
// closes. After "ask" it awaits closeDecision(): true closes the window.
import type { Keeper } from "./keep/keeper";
import { askToLeave, leaveAsks } from "./routes";

export function createShellCalls(keeper: Keeper) {
  // The question of the last request that asked: `open` until it is answered, `last` until the
  // shell has read the answer.
  let open: Promise<boolean> | null = null;
  let last: Promise<boolean> | null = null;
  return Object.freeze({
    closeRequested(): "close" | "ask" {
      if (open) return "ask";
      if (!leaveAsks()) return "close";
      const asked = askToLeave("close");
      open = last = asked;
      const settled = () => {
        if (open === asked) open = null;
      };
      asked.then(settled, settled);
      return "ask";
    },
    /** The answer to the last request that asked; true when none did. */
    closeDecision(): Promise<boolean> {
      const asked = last ?? Promise.resolve(true);
      last = null;
      return asked;
    },
    take: (known: unknown) => keeper.take(known),
    restore: (slots: unknown) => keeper.restore(slots),
  });
}

/** The name under which the shell finds the calls in the page's window. */
export const SHELL_CALLS_NAME = "__VELMORA_SHELL_CALLS__";

/** Makes the calls reachable for the shell; once, at boot. */
export function installShellCalls(keeper: Keeper, target: object = window): void {
  Object.defineProperty(target, SHELL_CALLS_NAME, { value: createShellCalls(keeper) });
}
