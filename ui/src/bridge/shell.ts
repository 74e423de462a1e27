// The shell operations the page calls. The shell allows five (dialog open and save, path join,
// event listen and unlisten) and refuses every other "plugin:" call with "Command {} not allowed
// by ACL".
import { post } from "./primitive";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple: boolean;
  filters: DialogFilter[];
}

/** The event envelope the shell hands a listener. */
export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

/** The chosen path (the first, when a list comes back), or null when cancelled. */
export async function openDialog(options: OpenDialogOptions): Promise<string | null> {
  const v = await post("plugin:dialog|open", { options });
  if (Array.isArray(v)) return typeof v[0] === "string" ? v[0] : null;
  return typeof v === "string" ? v : null;
}

/** Registers `handler` for `event`; resolves with the listener's id. */
export async function listen(event: string, handler: number): Promise<number> {
  return (await post("plugin:event|listen", { event, target: { kind: "Any" }, handler })) as number;
}
