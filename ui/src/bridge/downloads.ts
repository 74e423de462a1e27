// Where the shell saved the page's downloads. The shell reports each finished download as the
// event "download-finished" {url, path, error}: `url` the address the download came from (the
// page's blob: URL), then `path` where the file was saved, after any " (1)" naming, or `error`
// the reason it was not.
import { primitive } from "./primitive";
import { listen, type ShellEvent } from "./shell";

export const DOWNLOAD_FINISHED = "download-finished";

export interface DownloadFinished {
  url: string;
  path: string | null;
  error: string | null;
}

interface Waiter {
  resolve(path: string): void;
  reject(error: string): void;
}

const waiting = new Map<string, Waiter>();
let listening: Promise<void> | null = null;

function settle(report: DownloadFinished): void {
  const waiter = waiting.get(report.url);
  if (!waiter) return;
  waiting.delete(report.url);
  if (report.path !== null) waiter.resolve(report.path);
  else waiter.reject(report.error ?? "");
}

/** Listens for the reports, once for the page's life (the shell drops listeners at each load). */
export function listenDownloads(): Promise<void> {
  listening ??= listen(
    DOWNLOAD_FINISHED,
    primitive().transformCallback((value) => settle((value as ShellEvent).payload as DownloadFinished)),
  ).then(
    () => undefined,
    (e: unknown) => {
      listening = null;
      throw e;
    },
  );
  return listening;
}

/**
 * The saved path of the download of `url`, which must start after this call (and after
 * listenDownloads() resolved); rejects with the shell's reason when it was not saved.
 */
export function whenSaved(url: string): Promise<string> {
  return new Promise((resolve, reject) => waiting.set(url, { resolve, reject }));
}
