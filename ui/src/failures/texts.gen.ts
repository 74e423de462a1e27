// Generated from the back end's failure texts, its asset tables and this build's libcurl by
// velmora-bridge-table; do not edit. After changing any: build/dev/tools/velmora-bridge-table .

/**
 * The back end's failure texts that the page recognises or writes itself: each text's fixed
 * parts in order, a hole between each two where the back end puts a status, a body, a cause, a
 * type or a size.
 */
export const FAILURE_TEXTS = {
  badKey: ["API Key 无效或已过期"],
  quota: ["API 额度不足或请求过于频繁"],
  serviceDown: ["AI 服务暂时不可用 (", ")"],
  requestFailed: ["请求失败 (", "): ", ""],
  networkFailed: ["网络请求失败: ", ""],
  streamBroken: ["流读取错误: ", ""],
  modelMissing: ["模型不存在或 Base URL 错误 (", ")"],
  modelError: ["模型返回错误: ", ""],
  unsupportedMime: ["不支持的 MIME 类型: ", ""],
  fileTooLarge: ["文件大小 ", "MB 超出", "类型限制 ", "MB"],
  cardQuota: ["卡片素材总大小 ", "MB 超出限制 50MB"],
} as const;

/** libcurl's texts (curl_easy_strerror) for the transport failures the page explains. */
export const CURL_TEXTS = {
  couldntConnect: "Couldn't connect to server",
  unsupportedProtocol: "Unsupported protocol",
  sslConnect: "SSL connect error",
  timedOut: "Timeout was reached",
  partialFile: "Transferred a partial file",
  gotNothing: "Server returned nothing (no headers, no data)",
} as const;

/** Words of libcurl's error-buffer texts that the page explains, proven against real transfers. */
export const CURL_WORDS = {
  transferClosed: "transfer closed with ",
  sslTimeout: "SSL connection timeout",
  wrongVersion: "wrong version number",
} as const;

/** The asset store's kinds in the order it tests them: MIME prefix, limit in bytes, its word. */
export const ASSET_KINDS = [
  { prefix: "image/", limit: 2097152, limitMib: 2, word: "图片" },
  { prefix: "video/", limit: 15728640, limitMib: 15, word: "视频" },
  { prefix: "audio/", limit: 5242880, limitMib: 5, word: "音频" },
] as const;

/** Every MIME type the asset store takes, in its table's order. */
export const ASSET_MIME_TYPES = [
  "image/png",
  "image/jpg",
  "image/jpeg",
  "image/gif",
  "image/bmp",
  "image/ico",
  "image/webp",
  "image/svg+xml",
  "video/mp4",
  "video/avi",
  "video/webm",
  "video/quicktime",
  "audio/mp3",
  "audio/mpeg",
  "audio/wav",
  "audio/ogg",
  "audio/aac",
  "audio/flac",
  "audio/webm",
] as const;
