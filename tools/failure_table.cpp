#include "failure_table.h"

#include <string>
#include <string_view>
#include <utility>

#include <curl/curl.h>
#include <fmt/format.h>

#include "curl_words.h"
#include "services/asset_kinds.h"
#include "services/failure_texts.h"

namespace velmora::tools {
namespace {

// A TypeScript string literal of `text` (which holds no quote, backslash or control byte).
std::string quoted(std::string_view text) { return fmt::format("\"{}\"", text); }

// The fixed parts of a format text, split at each replacement field ("{}", or "{:…}" with a format after the colon).
std::string parts_of(std::string_view format) {
  std::string out = "[";
  std::size_t from = 0;
  for (std::size_t open = format.find('{'); open != std::string_view::npos; open = format.find('{', from)) {
    out += quoted(format.substr(from, open - from)) + ", ";
    from = format.find('}', open) + 1;
  }
  return out + quoted(format.substr(from)) + "]";
}

std::string failure_texts() {
  namespace t = services::texts;
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"badKey", t::kBadKey},
      {"quota", t::kQuota},
      {"serviceDown", t::kServiceDown},
      {"requestFailed", t::kRequestFailed},
      {"networkFailed", t::kNetworkFailed},
      {"streamBroken", t::kStreamBroken},
      {"modelMissing", t::kModelMissing},
      {"modelError", t::kModelError},
      {"unsupportedMime", t::kUnsupportedMime},
      {"fileTooLarge", t::kFileTooLarge},
      {"cardQuota", t::kCardQuota},
  };
  std::string out =
      "/**\n"
      " * The back end's failure texts that the page recognises or writes itself: each text's fixed\n"
      " * parts in order, a hole between each two where the back end puts a status, a body, a cause, a\n"
      " * type or a size.\n"
      " */\n"
      "export const FAILURE_TEXTS = {\n";
  for (const auto& [name, format] : rows) out += fmt::format("  {}: {},\n", name, parts_of(format));
  return out + "} as const;\n\n";
}

std::string curl_texts() {
  const std::pair<std::string_view, CURLcode> codes[] = {
      {"couldntConnect", CURLE_COULDNT_CONNECT}, {"unsupportedProtocol", CURLE_UNSUPPORTED_PROTOCOL},
      {"sslConnect", CURLE_SSL_CONNECT_ERROR},   {"timedOut", CURLE_OPERATION_TIMEDOUT},
      {"partialFile", CURLE_PARTIAL_FILE},       {"gotNothing", CURLE_GOT_NOTHING},
  };
  std::string out =
      "/** libcurl's texts (curl_easy_strerror) for the transport failures the page explains. */\n"
      "export const CURL_TEXTS = {\n";
  for (const auto& [name, code] : codes) out += fmt::format("  {}: {},\n", name, quoted(curl_easy_strerror(code)));
  out +=
      "} as const;\n\n"
      "/** Words of libcurl's error-buffer texts that the page explains, proven against real transfers. */\n"
      "export const CURL_WORDS = {\n";
  out += fmt::format("  transferClosed: {},\n", quoted(curl_words::kTransferClosed));
  out += fmt::format("  sslTimeout: {},\n", quoted(curl_words::kSslTimeout));
  out += fmt::format("  wrongVersion: {},\n", quoted(curl_words::kWrongVersion));
  return out + "} as const;\n\n";
}

std::string asset_tables() {
  std::string out =
      "/** The asset store's kinds in the order it tests them: MIME prefix, limit in bytes, its word. */\n"
      "export const ASSET_KINDS = [\n";
  for (const services::AssetKind& kind : services::asset_kinds())
    out += fmt::format("  {{ prefix: {}, limit: {}, limitMib: {}, word: {} }},\n", quoted(kind.prefix), kind.limit,
                       kind.limit_mib, quoted(kind.word));
  out +=
      "] as const;\n\n"
      "/** Every MIME type the asset store takes, in its table's order. */\n"
      "export const ASSET_MIME_TYPES = [\n";
  for (const services::MimeRow& row : services::asset_mime_table()) out += fmt::format("  {},\n", quoted(row.mime));
  return out + "] as const;\n";
}

}  // namespace

std::string page_failure_table_source() {
  return "// Generated from the back end's failure texts, its asset tables and this build's libcurl by\n"
         "// velmora-bridge-table; do not edit. After changing any: build/dev/tools/velmora-bridge-table .\n\n" +
         failure_texts() + curl_texts() + asset_tables();
}

}  // namespace velmora::tools
