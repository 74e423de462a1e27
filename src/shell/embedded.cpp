/*
 * Looks up embedded files by URL path, inflates their Brotli content, picks a MIME type from the
 * extension, and decides which Content-Security-Policy header a response carries. route_request
 * resolves a host and path to a SchemeAnswer using find_embedded, mime_type_for and
 * find_path_policy, and policy_header then turns that answer into header text. decompress wraps
 * decompress_into with a buffer sized from raw_length.
 */
#include "shell/embedded.h"

#include <algorithm>

#include <brotli/decode.h>

namespace velmora::shell {

const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view path) {
  // Binary search on the path member, so the table must be sorted by path as EmbeddedFiles states.
  // The equality test turns "first not less" into an exact hit or null.
  auto it = std::ranges::lower_bound(files, path, {}, &EmbeddedFile::path);
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::expected<void, std::string> decompress_into(const EmbeddedFile& file, std::uint8_t* out) {
  // decoded is in and out: it holds the buffer capacity going in and the bytes written coming out,
  // which the length check compares.
  size_t decoded = file.raw_length;
  const auto result = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &decoded, out);
  if (result != BROTLI_DECODER_RESULT_SUCCESS)
    return std::unexpected("embedded file " + std::string(file.path) + " is corrupt");
  if (decoded != file.raw_length)
    return std::unexpected("embedded file " + std::string(file.path) + " has the wrong length");
  return {};
}

std::expected<std::string, std::string> decompress(const EmbeddedFile& file) {
  // Sized to raw_length up front so decompress_into can write straight into the string's storage.
  std::string out(file.raw_length, '\0');
  auto ok = decompress_into(file, reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) return std::unexpected(ok.error());
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".woff2", "font/woff2"},      {".wasm", "application/wasm"},
  };
  // The first suffix match in table order wins, and the test is case-sensitive, so "/a.HTML" falls
  // through to application/octet-stream.
  for (auto [ext, type] : kTypes)
    if (path.ends_with(ext)) return type;
  return "application/octet-stream";
}

SchemeAnswer route_request(std::span<const EmbeddedFile> files, std::span<const PathPolicy> path_policies,
                           std::string_view host, std::string_view path) {
  // Every other host gets the default answer, whose null file means 404.
  if (host != "localhost") return {};
  if (path.empty() || path == "/") path = "/index.html";
  const EmbeddedFile* file = find_embedded(files, path);
  if (!file) return {};
  const auto mime = mime_type_for(path);
  // A path policy takes precedence even for HTML; otherwise only text/html gets the main policy,
  // so "/app.js" gets none.
  if (const PathPolicy* own = find_path_policy(path_policies, path)) return {file, mime, PolicyKind::own, own};
  return {file, mime, mime == "text/html" ? PolicyKind::main : PolicyKind::none, nullptr};
}

std::optional<std::string> policy_header(const SchemeAnswer& answer, std::span<const CspDirective> main_policy,
                                         std::span<const std::string> startup_script_hashes) {
  switch (answer.policy) {
    case PolicyKind::none:
      return std::nullopt;
    case PolicyKind::own:
      return csp_text(answer.own_policy->csp);
    case PolicyKind::main: {
      // Start-up hashes come first, then the file's inline-script hashes, and together they form
      // the sources passed to csp_header.
      std::vector<std::string> sources(startup_script_hashes.begin(), startup_script_hashes.end());
      sources.insert(sources.end(), answer.file->script_hashes.begin(), answer.file->script_hashes.end());
      return csp_header(main_policy, sources);
    }
  }
  return std::nullopt;
}

}  // namespace velmora::shell
