// Picks a picture from the card's asset library. Only image assets are offered; each thumbnail
// is fetched (a 2 MiB picture is about 2.8 MB through the bridge) once it scrolls into view.
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../../bridge/client";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import type { Asset } from "../../records/assets";

type Listing = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; assets: Asset[] };

interface PickedAsset {
  asset: Asset;
  /** The file as bare Base64, as `get_asset` answers. */
  data: string;
}

function Thumbnail({ cardId, asset, cache }: { cardId: string; asset: Asset; cache: Map<string, Promise<string>> }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      if (!entries.some((e) => e.isIntersecting)) return;
      observer.disconnect();
      assetData(cardId, asset.assetId, cache)
        .then((data) => setSrc(`data:${asset.mimeType};base64,${data}`))
        .catch(() => undefined);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [asset.assetId]);
  return (
    <span ref={ref} class="asset-thumb">
      {src && <img src={src} alt="" />}
    </span>
  );
}

function assetData(cardId: string, assetId: string, cache: Map<string, Promise<string>>): Promise<string> {
  let data = cache.get(assetId);
  if (!data) {
    data = invoke("get_asset", { cardId, assetId }).then((r) => r.data);
    data.catch(() => cache.delete(assetId));
    cache.set(assetId, data);
  }
  return data;
}

export function AssetPicker({ cardId, onPick, onClose }: { cardId: string; onPick: (picked: PickedAsset) => void; onClose: () => void }) {
  const [listing, setListing] = useState<Listing>({ state: "loading" });
  const [error, setError] = useState<string | null>(null);
  const cache = useRef(new Map<string, Promise<string>>()).current;
  useEffect(() => {
    invoke("list_assets", { cardId }).then(
      (assets) => setListing({ state: "ready", assets: assets.filter((a) => a.assetType === "image") }),
      (e) => setListing({ state: "error", message: String(e) }),
    );
  }, [cardId]);
  const pick = async (asset: Asset) => {
    try {
      onPick({ asset, data: await assetData(cardId, asset.assetId, cache) });
    } catch (e) {
      setError(String(e));
    }
  };
  return (
    <Modal title={t("creatorCast.library.title")} onCancel={onClose} testId="asset-picker" wide>
      {listing.state === "loading" && <p class="muted">{t("creatorCast.library.loading")}</p>}
      {listing.state === "error" && (
        <p class="error-box" role="alert">
          {listing.message}
        </p>
      )}
      {error !== null && (
        <p class="error-box" role="alert">
          {error}
        </p>
      )}
      {listing.state === "ready" &&
        (listing.assets.length === 0 ? (
          <p class="empty">{t("creatorCast.library.empty")}</p>
        ) : (
          <ul class="asset-grid">
            {listing.assets.map((a) => (
              <li key={a.assetId}>
                <button
                  type="button"
                  class="asset-choice"
                  aria-label={t("creatorCast.library.pick", { name: a.fileName })}
                  data-testid="asset-choice"
                  data-asset-id={a.assetId}
                  onClick={() => void pick(a)}
                >
                  <Thumbnail cardId={cardId} asset={a} cache={cache} />
                  <span class="asset-name small">{a.fileName}</span>
                </button>
              </li>
            ))}
          </ul>
        ))}
      <div class="modal-actions">
        <button type="button" class="button" onClick={onClose} data-testid="dialog-cancel">
          {t("common.cancel")}
        </button>
      </div>
    </Modal>
  );
}
