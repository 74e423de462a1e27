// Cutting avatars, in the page.
import { AVATAR_SIZE, centredSquare } from "../../creator/characters";
import { checkPicture, PictureWithheld, withheldNote } from "../../pictures/check";

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("the picture could not be decoded"));
    img.src = src;
  });
}

/**
 * The avatar cut of an image text (bare Base64 read as PNG): its largest centred square, scaled to 200 × 200 and clipped
 * to the inscribed circle (transparent corners), as a PNG data URL. A picture checkPicture withholds is never
 * decoded: it fails with PictureWithheld.
 */
export async function cutAvatar(picture: string): Promise<string> {
  const check = checkPicture(picture);
  if (check.kind !== "shown") throw new PictureWithheld(withheldNote(check));
  const img = await loadImage(check.src);
  const { x, y, side } = centredSquare(img.naturalWidth, img.naturalHeight);
  const canvas = document.createElement("canvas");
  canvas.width = AVATAR_SIZE;
  canvas.height = AVATAR_SIZE;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2D canvas");
  ctx.beginPath();
  ctx.arc(AVATAR_SIZE / 2, AVATAR_SIZE / 2, AVATAR_SIZE / 2, 0, Math.PI * 2);
  ctx.closePath();
  ctx.clip();
  ctx.drawImage(img, x, y, side, side, 0, 0, AVATAR_SIZE, AVATAR_SIZE);
  return canvas.toDataURL("image/png");
}
