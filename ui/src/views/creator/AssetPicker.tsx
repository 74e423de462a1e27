// Picks a picture from the card's asset library. Only image assets are offered; thumbnails load
// as in the asset library (each read once, when its choice scrolls into view), and a pick takes
// the loaded thumbnail's data, reading the asset only when its thumbnail is not there yet.
import { useEffect, useMemo, useRef } from "preact/hooks";
import { ThumbnailLoader } from "../../assets/thumbnails";
import { bareBase64 } from "../../assets/upload";
import { invoke } from "../../bridge/client";
import { useAction, useLoad } from "../../components/load";
import { Modal } from "../../components/Modal";
import { Picture } from "../../components/Picture";
import { UserText } from "../../components/Text";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { Asset } from "../../records/records.gen";
import { useStore } from "../../stores/store";
import { useRowObserver } from "../assets/AssetRow";

interface PickedAsset {
  asset: Asset;
  /** The file as bare Base64, as `get_asset` answers. */
  data: string;
}

type Observe = ReturnType<typeof useRowObserver>;

function Thumbnail({ asset, loader, observe }: { asset: Asset; loader: ThumbnailLoader; observe: Observe }) {
  const ref = useRef<HTMLSpanElement>(null);
  useEffect(() => observe(ref.current!, () => loader.request(asset)), [asset.assetId]);
  const thumb = useStore(loader.thumbnails).get(asset.assetId);
  return (
    <span ref={ref} class="asset-thumb">
      {thumb?.state === "ready" && <Picture value={thumb.value} alt="" />}
    </span>
  );
}

export function AssetPicker({ cardId, onPick, onClose }: { cardId: string; onPick: (picked: PickedAsset) => void; onClose: () => void }) {
  const [listing] = useLoad(async () => (await invoke("list_assets", { cardId })).filter((a) => a.assetType === "image"), [cardId]);
  const picking = useAction({ inline: true });
  const loader = useMemo(() => new ThumbnailLoader(cardId), [cardId]);
  useEffect(() => () => loader.close(), [loader]);
  const observe = useRowObserver();
  const pick = (asset: Asset) =>
    picking.run(async () => {
      const thumb = loader.thumbnails.get().get(asset.assetId);
      const data = thumb?.state === "ready" ? bareBase64(thumb.value) : (await invoke("get_asset", { cardId, assetId: asset.assetId })).data;
      onPick({ asset, data });
    });
  return (
    <Modal title={t("creatorCast.library.title")} onCancel={onClose} testId="asset-picker" wide>
      {listing.state === "loading" && <p class="muted">{t("creatorCast.library.loading")}</p>}
      {listing.state === "error" && (
        <p class="error-box" role="alert">
          {listing.message}
        </p>
      )}
      {picking.error !== null && (
        <p class="error-box" role="alert">
          {picking.error}
        </p>
      )}
      {listing.state === "ready" &&
        (listing.value.length === 0 ? (
          <p class="empty">{t("creatorCast.library.empty")}</p>
        ) : (
          <ul class="asset-grid">
            {listing.value.map((a) => (
              <li key={a.assetId}>
                <button
                  type="button"
                  class="asset-choice"
                  aria-label={t("creatorCast.library.pick", { name: isolate(a.fileName) })}
                  data-testid="asset-choice"
                  data-asset-id={a.assetId}
                  onClick={() => void pick(a)}
                >
                  <Thumbnail asset={a} loader={loader} observe={observe} />
                  <UserText class="asset-name small" text={a.fileName} />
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
