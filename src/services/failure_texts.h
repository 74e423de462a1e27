// The fixed words of the failures that model calls and asset uploads report, as format texts
// whose holes ({}) the callers fill. The page recognises a failure by these words: its table of
// back-end texts is generated from these constants, so a reworded text reaches the page's hints
// through that table or fails its drift test.
#pragma once

#include <string_view>

namespace velmora::services::texts {

// A refused key (status 401).
inline constexpr std::string_view kBadKey = "API Key 无效或已过期";
// A refused quota or rate (status 402 or 429).
inline constexpr std::string_view kQuota = "API 额度不足或请求过于频繁";
// A 5xx status: {status text}.
inline constexpr std::string_view kServiceDown = "AI 服务暂时不可用 ({})";
// Another failed status of a chat turn or a connection test: {status text}, {body text}.
inline constexpr std::string_view kRequestFailed = "请求失败 ({}): {}";
// No response came: {libcurl's cause}.
inline constexpr std::string_view kNetworkFailed = "网络请求失败: {}";
// The reply's stream broke off after its head: {libcurl's cause}.
inline constexpr std::string_view kStreamBroken = "流读取错误: {}";
// The connection test's 404: {status text}.
inline constexpr std::string_view kModelMissing = "模型不存在或 Base URL 错误 ({})";
// An error the provider reported inside a successful stream: {its text}.
inline constexpr std::string_view kModelError = "模型返回错误: {}";
// An upload of a kind the asset library does not take: {the MIME type}.
inline constexpr std::string_view kUnsupportedMime = "不支持的 MIME 类型: {}";
// A file over its kind's limit: {its size in MiB, two decimals}, {the kind's word}, {the limit in MiB}.
inline constexpr std::string_view kFileTooLarge = "文件大小 {:.2f}MB 超出{}类型限制 {}MB";
// An upload that would take a card's assets over the quota: {the new total in MiB, two decimals}.
inline constexpr std::string_view kCardQuota = "卡片素材总大小 {:.2f}MB 超出限制 50MB";

}  // namespace velmora::services::texts
