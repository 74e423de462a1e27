// Asset records as the asset commands answer them.

export type AssetType = "image" | "video" | "audio";

export interface Asset {
  assetId: string;
  cardId: string;
  fileName: string;
  mimeType: string;
  assetType: AssetType;
  fileSize: number;
  tags: string[];
  createdAt: string;
}

/** `get_asset`'s reply: the record and the file's bare Base64 (no "data:" header). */
export interface AssetWithData {
  asset: Asset;
  data: string;
}
