// Uploading files into a card's asset library. The back end decodes `fileData` strictly (bare
// Base64, no "data:" header) and takes `mimeType` as its own name for the kind; both come from
// the page. Files go one at a time, and each file's text is dropped before the next is read, so
// at most one file's Base64 is held at once. A file over the store's limits is refused before it
// is read.
import { invoke } from "../bridge/client";
import { errorText } from "../errors";
import { uploadRefusal } from "./limits";
import type { Asset } from "../records/records.gen";

/**
 * Names this web engine reports for a kind the back end knows under another name. Every other
 * type is sent as it is; the back end refuses what it does not know with its own text.
 */
const MIME_ALIASES: Readonly<Record<string, string>> = {
  "audio/x-wav": "audio/wav",
  "audio/wave": "audio/wav",
  "video/x-msvideo": "video/avi",
  "image/vnd.microsoft.icon": "image/ico",
  "image/x-icon": "image/ico",
};

export function backendMimeType(type: string): string {
  return Object.hasOwn(MIME_ALIASES, type) ? MIME_ALIASES[type]! : type;
}

/** The Base64 of a data URL: everything after its first ",". A data URL is ASCII, so the cut never splits a character. */
export function bareBase64(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(",") + 1);
}

/** Tags from one typed text: split at "," and "，", trimmed, empty pieces dropped; order and repeats kept. */
export function parseTags(text: string): string[] {
  return text
    .split(/[,，]/)
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

/** The file as a data URL with its own media type; rejects with the reader's error text. */
export function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(new Error(reader.error?.message ?? "FileReader error"));
    reader.readAsDataURL(file);
  });
}

async function readAsBase64(file: Blob): Promise<string> {
  return bareBase64(await readDataUrl(file));
}

export type UploadResult = { file: File; asset: Asset } | { file: File; error: string };

/**
 * Uploads `files` in order, one after another; a failed file does not stop the next. `total` is
 * the card's assets' size as last read (null when unknown); each stored file adds to it.
 */
export async function uploadFiles(
  cardId: string,
  files: readonly File[],
  tags: readonly string[],
  total: number | null,
  onStart: (index: number) => void,
): Promise<UploadResult[]> {
  const results: UploadResult[] = [];
  for (const [i, file] of files.entries()) {
    onStart(i);
    const mimeType = backendMimeType(file.type);
    const refusal = uploadRefusal(mimeType, file.size, total);
    if (refusal !== null) {
      results.push({ file, error: refusal });
      continue;
    }
    try {
      const asset = await invoke("upload_asset", { cardId, fileData: await readAsBase64(file), fileName: file.name, mimeType, tags });
      if (total !== null) total += asset.fileSize;
      results.push({ file, asset });
    } catch (e) {
      results.push({ file, error: errorText(e) });
    }
  }
  return results;
}
