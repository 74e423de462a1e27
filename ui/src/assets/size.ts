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

/**
 * A size in MiB as the page words it wherever it names one beside a limit: a whole number of MiB
 * bare ("2 MiB"), any other with two decimals ("42.92 MiB"). `up` rounds any part of a hundredth
 * up, so that a size over a limit never reads as the limit itself ("2.01 MiB", not "2.00 MiB").
 */
export function mibText(bytes: number, round: "nearest" | "up" = "nearest"): string {
  if (bytes % MIB === 0) return `${bytes / MIB} MiB`;
  if (round === "nearest") return `${mib(bytes)} MiB`;
  const hundredths = Math.ceil((bytes * 100) / MIB);
  return `${Math.floor(hundredths / 100)}.${String(hundredths % 100).padStart(2, "0")} MiB`;
}

/** One file's size: bytes, KiB with one decimal, or MiB with two. */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < MIB) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${mib(bytes)} MiB`;
}
