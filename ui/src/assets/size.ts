// Sizes as the asset library shows them. MiB throughout, as the back end counts its limits.

export const MIB = 1048576;

/** The quota of indexed files per card. */
export const CARD_QUOTA_BYTES = 50 * MIB;

/**
 * Bytes as MiB with two decimals ("12.34"), rounded as the back end rounds: to the nearest
 * hundredth, an exact half to the even one (131,072 bytes are "0.12").
 */
export function mib(bytes: number): string {
  let hundredths = Math.floor((bytes * 100) / MIB);
  const rest = bytes * 100 - hundredths * MIB;
  if (rest * 2 > MIB || (rest * 2 === MIB && hundredths % 2 === 1)) hundredths++;
  return `${Math.floor(hundredths / 100)}.${String(hundredths % 100).padStart(2, "0")}`;
}

/** One file's size: bytes, KiB with one decimal, or MiB with two. */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < MIB) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${mib(bytes)} MiB`;
}
