// The cover picture's limits, checked in the page before the file is read.
import { isOneOf } from "./lists";

const COVER_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;
export const COVER_ACCEPT = COVER_TYPES.join(",");
export const COVER_MAX_BYTES = 2_097_152;

type CoverRefusal = "type" | "size";

/** Why a file cannot be the cover, or null when it can. */
export function coverRefusal(type: string, size: number): CoverRefusal | null {
  if (!isOneOf(COVER_TYPES, type)) return "type";
  if (size > COVER_MAX_BYTES) return "size";
  return null;
}
