// The page's errors and warnings go to the program's log through `write_log`. A failing
// `write_log` (or a page without the shell's bridge) is dropped: logging it would only fail again.
import { invoke } from "./bridge/client";
import { BridgeError, errorText } from "./errors";

function write(level: "ERROR" | "WARN", message: string): void {
  invoke("write_log", { level, message }).catch(() => undefined);
}

export function logError(message: string): void {
  write("ERROR", message);
}

/** For problems the page works around. */
export function logWarn(message: string): void {
  write("WARN", message);
}

/**
 * Every failure the page shows the user is also written here, at ERROR: its text, and the command
 * that failed when it came from the back end.
 */
export function logShown(failure: unknown): void {
  const command = failure instanceof BridgeError ? ` (${failure.command})` : "";
  logError(`shown to the user${command}: ${errorText(failure)}`);
}

/** The message and stack of anything thrown, for an ERROR line. */
export function describeError(error: unknown, stack?: string | null): string {
  const message = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  const trace = stack ?? (error instanceof Error ? error.stack : undefined);
  return trace ? `${message}\n${trace}` : message;
}

/** Sends uncaught errors and unhandled rejections of the window to the log. */
export function watchWindowErrors(target: Window): void {
  target.addEventListener("error", (e) => logError(describeError(e.error ?? e.message)));
  target.addEventListener("unhandledrejection", (e) => logError(describeError(e.reason)));
}
