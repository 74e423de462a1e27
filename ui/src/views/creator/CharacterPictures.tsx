// A character's pictures: the avatar, the portrait and the multi-angle list. Uploads keep the
// file's media type; cuts make a 200 × 200 round PNG avatar; a library pick stores the asset's
// bare Base64.
import type { VNode } from "preact";
import { useState } from "preact/hooks";
import { fileRefusal } from "../../assets/limits";
import { readDataUrl } from "../../assets/upload";
import { addMultiAngle, removeMultiAngle } from "../../creator/characters";
import { Picture } from "../../components/Picture";
import { PictureWithheld, pictureRefusal } from "../../pictures/check";
import { isolate, shownName } from "../../format";
import { t } from "../../i18n";
import type { Character } from "../../records/records.gen";
import { AssetPicker } from "./AssetPicker";
import { FileButton } from "../../components/FileButton";
import { tx } from "../../components/Text";
import { cutAvatar } from "./files";

type Slot = "avatar" | "portrait";

export function CharacterPictures({
  character: c,
  cardId,
  onChange,
}: {
  character: Character;
  cardId: string;
  onChange: (change: (c: Character) => Character) => void;
}) {
  const [error, setError] = useState<VNode | string | null>(null);
  const [picking, setPicking] = useState<Slot | null>(null);
  const name = shownName(c.name);
  const portrait = c.portrait ?? "";
  const angles = c.multiAnglePortraits ?? [];

  // Files are checked before any is read: each must be an image within the asset library's image limit.
  const read = async (files: File[]): Promise<string[] | null> => {
    const bad = files.find((f) => !f.type.startsWith("image/"));
    if (bad) {
      setError(tx("creatorCast.pictures.notImage", { name: bad.name }));
      return null;
    }
    for (const f of files) {
      const refusal = fileRefusal(f.type, f.size);
      if (refusal !== null) {
        setError(tx("creatorCast.pictures.tooLarge", { name: f.name, reason: refusal }));
        return null;
      }
    }
    try {
      const urls = await Promise.all(files.map(readDataUrl));
      const refused = urls.map((url, i) => pictureRefusal(files[i]!.name, url)).find((r) => r !== null);
      if (refused) {
        setError(refused);
        return null;
      }
      setError(null);
      return urls;
    } catch {
      setError(tx("creator.readFailed", { name: files.map((f) => isolate(f.name)).join(", ") }));
      return null;
    }
  };
  const upload = (slot: Slot) => async (files: File[]) => {
    const urls = await read(files.slice(0, 1));
    if (urls) onChange((x) => ({ ...x, [slot]: urls[0]! }));
  };
  const uploadAngles = async (files: File[]) => {
    const urls = await read(files);
    if (urls) onChange((x) => addMultiAngle(x, urls));
  };
  const cut = async (picture: string) => {
    try {
      const avatar = await cutAvatar(picture);
      setError(null);
      onChange((x) => ({ ...x, avatar }));
    } catch (e) {
      setError(e instanceof PictureWithheld ? t("creatorCast.pictures.cutWithheld", { note: e.message }) : t("creatorCast.pictures.cutFailed"));
    }
  };

  const slot = (which: Slot, value: string) => {
    const kind = t(`creatorCast.pictures.${which}`);
    return (
      <section class={`picture-slot picture-${which}`} aria-label={kind}>
        <h3>{kind}</h3>
        {value ? (
          <Picture class="picture" value={value} alt={t("creatorCast.pictures.alt", { name: isolate(name), kind })} testId={`${which}-img`} />
        ) : (
          <div class="picture picture-empty muted small">{t("creatorCast.pictures.none")}</div>
        )}
        <div class="toolbar">
          <FileButton label={t("creatorCast.pictures.upload")} accept="image/*" onFiles={(f) => void upload(which)(f)} testId={`${which}-upload`} />
          <button type="button" class="button" onClick={() => setPicking(which)} data-testid={`${which}-library`}>
            {t("creatorCast.pictures.fromLibrary")}
          </button>
          {which === "portrait" && value && (
            <button type="button" class="button" onClick={() => void cut(value)} data-testid="portrait-cut">
              {t("creatorCast.pictures.cut")}
            </button>
          )}
          {value && (
            <button type="button" class="button button-danger-quiet" onClick={() => onChange((x) => ({ ...x, [which]: "" }))} data-testid={`${which}-remove`}>
              {t("creatorCast.pictures.remove")}
            </button>
          )}
        </div>
      </section>
    );
  };

  return (
    <div class="pictures">
      {error && (
        <p class="error-box" role="alert" data-testid="picture-error">
          {error}
        </p>
      )}
      <div class="picture-row">
        {slot("avatar", c.avatar)}
        {slot("portrait", portrait)}
      </div>
      <section class="picture-slot" aria-labelledby="angles-heading">
        <h3 id="angles-heading">{t("creatorCast.pictures.multiAngle")}</h3>
        {angles.length > 0 && (
          <ul class="angle-grid" data-testid="angle-list">
            {angles.map((p, i) => (
              <li key={i} class="angle-item" data-testid="angle-item">
                <Picture class="picture" value={p} alt={t("creatorCast.pictures.angleAlt", { name: isolate(name), n: i + 1 })} />
                <div class="toolbar">
                  <button type="button" class="button" onClick={() => void cut(p)} data-testid="angle-cut">
                    {t("creatorCast.pictures.cut")}
                  </button>
                  <button type="button" class="button button-danger-quiet" onClick={() => onChange((x) => removeMultiAngle(x, i))} data-testid="angle-remove">
                    {t("creatorCast.pictures.remove")}
                  </button>
                </div>
              </li>
            ))}
          </ul>
        )}
        <FileButton label={t("creatorCast.pictures.uploadMany")} accept="image/*" multiple onFiles={(f) => void uploadAngles(f)} testId="angles-upload" />
      </section>
      {picking && (
        <AssetPicker
          cardId={cardId}
          onClose={() => setPicking(null)}
          onPick={({ data }) => {
            const which = picking;
            setPicking(null);
            onChange((x) => ({ ...x, [which]: data }));
          }}
        />
      )}
    </div>
  );
}
