// A card's asset library: upload (a file button; the shell withholds dropped files), the list
// with thumbnails of the images in view, retag, delete, and the card's total against its quota.
// The list and the total are read again after every change.
import { useEffect, useMemo, useState } from "preact/hooks";
import { invoke } from "../bridge/client";
import { confirmDialog, textDialog } from "../components/dialogs";
import { ErrorBox } from "../components/ErrorBox";
import { FailureHint } from "../components/FailureHint";
import { FileButton } from "../components/FileButton";
import { useAction, useLoad } from "../components/load";
import { tx, UserText } from "../components/Text";
import { readFailure } from "../failures/hints";
import { shownName } from "../format";
import { t } from "../i18n";
import { CARD_QUOTA_BYTES, mib } from "../assets/size";
import { ThumbnailLoader } from "../assets/thumbnails";
import { parseTags, uploadFiles } from "../assets/upload";
import type { Asset } from "../records/records.gen";
import { logShown } from "../log";
import { routeHref } from "../routes";
import { loaded } from "../stores/store";
import "../styles/assets.css";
import { AssetRow, useGrowingCount, useRowObserver } from "./assets/AssetRow";

// The card's name heads the screen; without it (a failed read) the heading is generic.
const readCardName = (cardId: string) =>
  invoke("list_cards").then(
    (cards) => cards.find((c) => c.cardId === cardId)?.cardName ?? null,
    () => null,
  );

export function AssetLibrary({ cardId }: { cardId: string }) {
  // The list, the total and the card's name are read side by side; each shows as soon as it comes.
  // A total that cannot be read is left out.
  const [load, reloadList] = useLoad(() => invoke("list_assets", { cardId }), [cardId]);
  const [totalLoad, reloadTotal] = useLoad(() => invoke("get_assets_total_size", { cardId }).catch(() => null), [cardId]);
  const [nameLoad] = useLoad(() => readCardName(cardId), [cardId]);
  const refresh = () => Promise.all([reloadList(), reloadTotal()]);
  const total = loaded(totalLoad) ?? null;
  const cardName = loaded(nameLoad) ?? null;
  const items = loaded(load) ?? null;

  const [tagsText, setTagsText] = useState("");
  const [uploading, setUploading] = useState<{ index: number; count: number; name: string } | null>(null);
  const [failures, setFailures] = useState<{ name: string; error: string }[]>([]);
  const loader = useMemo(() => new ThumbnailLoader(cardId), [cardId]);
  useEffect(() => () => loader.close(), [loader]);
  const observe = useRowObserver();
  const rendered = useGrowingCount(items?.length ?? 0);

  const upload = async (files: File[]) => {
    setFailures([]);
    const results = await uploadFiles(cardId, files, parseTags(tagsText), total, (index) =>
      setUploading({ index: index + 1, count: files.length, name: files[index]!.name }),
    );
    setUploading(null);
    const failed = results.flatMap((r) => ("error" in r ? [{ name: r.file.name, error: r.error }] : []));
    for (const f of failed) logShown(f.error);
    setFailures(failed);
    await refresh();
  };

  // Every change shows its error as the back end wrote it, and reads the list again.
  const { run: change } = useAction({ after: refresh });
  const remove = async (a: Asset) => {
    const ok = await confirmDialog({
      title: t("assets.deleteTitle"),
      message: tx("assets.deleteBody", { name: a.fileName }),
      confirmLabel: t("assets.delete"),
      danger: true,
      testId: "delete-asset-dialog",
    });
    if (!ok) return;
    await change(async () => {
      await invoke("delete_asset", { cardId, assetId: a.assetId });
      loader.forget(a.assetId);
    });
  };
  // The tags as one text, split like the upload's; an empty text clears them.
  const retag = async (a: Asset) => {
    const text = await textDialog({
      title: t("assets.retagTitle"),
      message: <UserText text={a.fileName} />,
      label: t("assets.retagLabel"),
      initial: a.tags.join(", "),
      confirmLabel: t("common.save"),
      allowBlank: true,
      testId: "retag-dialog",
    });
    if (text !== null) await change(() => invoke("update_asset_tags", { cardId, assetId: a.assetId, tags: parseTags(text) }));
  };

  const busy = uploading !== null;
  return (
    <main class="page asset-page" data-testid="asset-library-view" aria-busy={busy || load.state === "loading"}>
      <header class="page-header">
        <div>
          <h1>{cardName ? tx("assets.titleOf", { name: shownName(cardName) }) : t("assets.title")}</h1>
          <nav class="asset-links small">
            <a href={routeHref({ name: "cards" })} data-testid="assets-back">
              {t("assets.back")}
            </a>
            <a href={routeHref({ name: "create", cardId })} data-testid="assets-edit-card">
              {t("assets.edit")}
            </a>
          </nav>
        </div>
        {total !== null && (
          <div class="asset-total" data-testid="asset-total" data-bytes={total}>
            <progress max={CARD_QUOTA_BYTES} value={Math.min(total, CARD_QUOTA_BYTES)} aria-label={t("assets.totalLabel")} />
            <span>{t("assets.total", { used: mib(total), quota: mib(CARD_QUOTA_BYTES) })}</span>
          </div>
        )}
      </header>

      <section class="asset-upload panel-flat">
        <label class="field field-inline grow">
          <span class="field-label">{t("assets.uploadTags")}</span>
          <input
            class="input"
            value={tagsText}
            placeholder={t("assets.uploadTagsPlaceholder")}
            onInput={(e) => setTagsText(e.currentTarget.value)}
            data-testid="asset-upload-tags"
          />
        </label>
        <FileButton label={t("assets.upload")} multiple primary disabled={busy} onFiles={(files) => void upload(files)} testId="asset-file-input" />
        <p class="muted small asset-limits">{t("assets.limits")}</p>
      </section>

      {uploading && (
        <p class="muted" role="status" data-testid="asset-uploading">
          {tx("assets.uploading", { index: uploading.index, count: uploading.count, name: uploading.name })}
        </p>
      )}
      {failures.length > 0 && (
        <ErrorBox title={t("assets.uploadFailed")} testId="asset-upload-error">
          <ul>
            {failures.map((f, i) => (
              <li key={i}>
                <span class="asset-failed-name">{tx("assets.failedFile", { name: f.name })}</span>
                <span data-testid="asset-upload-error-text">{f.error}</span>
                <FailureHint hint={readFailure(f.error).hint} testId="asset-upload-error-hint" />
              </li>
            ))}
          </ul>
        </ErrorBox>
      )}

      {load.state === "loading" && <p class="muted">{t("common.loading")}</p>}
      {load.state === "error" && (
        <ErrorBox title={t("assets.loadFailed")} testId="asset-list-error">
          <p>{load.message}</p>
          <button type="button" class="button" onClick={() => void refresh()}>
            {t("common.retry")}
          </button>
        </ErrorBox>
      )}
      {items &&
        (items.length === 0 ? (
          <p class="empty" data-testid="asset-empty">
            {t("assets.empty")}
          </p>
        ) : (
          <>
            <p class="muted small">{t("assets.count", { count: items.length })}</p>
            <ul class="asset-list" data-testid="asset-list">
              {items.slice(0, rendered).map((a) => (
                <AssetRow key={a.assetId} asset={a} loader={loader} observe={observe} onRetag={(x) => void retag(x)} onDelete={(x) => void remove(x)} />
              ))}
            </ul>
          </>
        ))}
    </main>
  );
}
