// Offers a text the page made as a file download: a Blob behind a temporary object URL, taken by
// an <a download> click. The shell decides where the file lands and reports it.
import { listenDownloads, whenSaved } from "./bridge/downloads";
import { errorText } from "./errors";
import { t } from "./i18n";

/** Resolves with the path the shell saved the file under; rejects with an `Error` giving the reason it did not. */
export async function downloadText(fileName: string, text: string, type: string): Promise<string> {
  await listenDownloads();
  const url = URL.createObjectURL(new Blob([text], { type }));
  const saved = whenSaved(url);
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  try {
    return await saved;
  } catch (error) {
    throw new Error(t("common.saveFileFailed", { error: errorText(error) }));
  } finally {
    URL.revokeObjectURL(url);
  }
}
