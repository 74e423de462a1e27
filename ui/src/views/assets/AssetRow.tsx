// One row of the asset library. An image row asks for its thumbnail when it first comes into
// view; video and audio rows show name, type and size only (the page's policy admits data: for
// images alone, so they cannot be played).
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { fileSize } from "../../assets/size";
import type { ThumbnailLoader } from "../../assets/thumbnails";
import { Picture } from "../../components/Picture";
import { UserText } from "../../components/Text";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { Asset } from "../../records/records.gen";
import { useStore } from "../../stores/store";

type Observe = (el: Element, onVisible: () => void) => () => void;

/** One IntersectionObserver for all rows: each row's callback runs once, when it first shows. */
export function useRowObserver(): Observe {
  const observe = useMemo<{ fn: Observe; stop(): void }>(() => {
    const callbacks = new Map<Element, () => void>();
    if (typeof IntersectionObserver === "undefined") return { fn: () => () => undefined, stop: () => undefined };
    const io = new IntersectionObserver((entries) => {
      for (const e of entries) {
        if (!e.isIntersecting) continue;
        callbacks.get(e.target)?.();
        callbacks.delete(e.target);
        io.unobserve(e.target);
      }
    });
    return {
      fn: (el, onVisible) => {
        callbacks.set(el, onVisible);
        io.observe(el);
        return () => {
          callbacks.delete(el);
          io.unobserve(el);
        };
      },
      stop: () => io.disconnect(),
    };
  }, []);
  useEffect(() => () => observe.stop(), [observe]);
  return observe.fn;
}

/** Rows rendered at once when the list opens: more than a tall window shows. */
const FIRST_ROWS = 24;
/** Rows added per frame after that, until every row is rendered. */
const MORE_ROWS = 40;

/**
 * How many of `total` rows to render: a screenful at once, the rest a chunk per frame, so that a
 * long list shows its top without waiting for its end (every row is rendered soon after, so the
 * keyboard and assistive technology reach all of them).
 */
export function useGrowingCount(total: number): number {
  const [count, setCount] = useState(FIRST_ROWS);
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() => setCount((n) => n + MORE_ROWS));
    return () => cancelAnimationFrame(frame);
  }, [count, total]);
  return Math.min(count, total);
}

interface RowProps {
  asset: Asset;
  loader: ThumbnailLoader;
  observe: Observe;
  onRetag(a: Asset): void;
  onDelete(a: Asset): void;
}

export function AssetRow({ asset, loader, observe, onRetag, onDelete }: RowProps) {
  const ref = useRef<HTMLLIElement>(null);
  const image = asset.assetType === "image";
  useEffect(() => (image ? observe(ref.current!, () => loader.request(asset)) : undefined), [asset.assetId]);
  return (
    <li ref={ref} class="asset-item" data-testid="asset-item" data-asset-id={asset.assetId} data-kind={asset.assetType}>
      <div class="asset-row-thumb">
        {image ? <Thumb asset={asset} loader={loader} /> : <span class="asset-kind">{t(`assets.kind.${asset.assetType}`)}</span>}
      </div>
      <div class="asset-info">
        <UserText class="asset-row-name" data-testid="asset-name" text={asset.fileName} />
        <span class="muted small">
          {t(`assets.kind.${asset.assetType}`)} · <span data-testid="asset-type">{asset.mimeType}</span> ·{" "}
          <span data-testid="asset-size">{fileSize(asset.fileSize)}</span>
        </span>
        <span class="asset-tags small" data-testid="asset-tags" aria-label={t("assets.tags")}>
          {asset.tags.length === 0 ? (
            <span class="muted">{t("assets.noTags")}</span>
          ) : (
            asset.tags.map((tag, i) => <UserText key={i} class="asset-tag" text={tag} />)
          )}
        </span>
      </div>
      <div class="asset-actions">
        <button
          type="button"
          class="button"
          aria-label={t("assets.retagFor", { name: isolate(asset.fileName) })}
          onClick={() => onRetag(asset)}
          data-testid="asset-retag"
        >
          {t("assets.retag")}
        </button>
        <button
          type="button"
          class="button button-danger-quiet"
          aria-label={t("assets.deleteFor", { name: isolate(asset.fileName) })}
          onClick={() => onDelete(asset)}
          data-testid="asset-delete"
        >
          {t("assets.delete")}
        </button>
      </div>
    </li>
  );
}

function Thumb({ asset, loader }: { asset: Asset; loader: ThumbnailLoader }) {
  const thumb = useStore(loader.thumbnails).get(asset.assetId);
  if (thumb?.state === "ready") return <Picture value={thumb.value} alt="" testId="asset-thumb" compact />;
  if (thumb?.state === "error")
    return (
      <span class="asset-kind" title={thumb.message} data-testid="asset-thumb-failed">
        {t("assets.noPreview")}
      </span>
    );
  return <span class="asset-placeholder" aria-hidden="true" />;
}
