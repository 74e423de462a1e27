// Sizes as the asset library shows them. MiB throughout, as the back end counts its limits.

const MIB = 1048576;

/** The quota of indexed files per card. */
export const CARD_QUOTA_BYTES = 50 * MIB;

/** Bytes as MiB with two decimals ("12.34"). */
export function mib(bytes: number): string {
  return (bytes / MIB).toFixed(2);
}

/** One file's size: bytes, KiB with one decimal, or MiB with two. */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < MIB) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${mib(bytes)} MiB`;
}
