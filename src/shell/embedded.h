// The interface files built into the program, and serving them by URL path. Pure; safe from
// any thread (the tables are immutable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/policy.h"

namespace velmora::shell {

struct EmbeddedFile {
  std::string_view path;                            // "/" + the path relative to the page folder
  std::span<const std::uint8_t> brotli;             // compressed content
  std::size_t raw_length = 0;                       // length after decompression
  std::span<const std::string_view> script_hashes;  // 'sha256-…' of inline <script> bodies
  std::span<const std::string_view> style_hashes;   // 'sha256-…' of inline <style> bodies
};

struct EmbeddedFiles {
  std::span<const EmbeddedFile> files;  // sorted by path, byte order
  // 'sha256-…' sources of the shell's start-up scripts, in injection order.
  std::vector<std::string> startup_script_hashes;
};

// The generated table of this build and the bridge primitive script it hashed.
EmbeddedFiles generated_embedded_files();
std::string_view bridge_primitive_script();

const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view path);

// Decompresses `file` into `out`, which holds exactly raw_length bytes. Fails unless the stream
// decodes completely to exactly that length.
std::expected<void, std::string> decompress_into(const EmbeddedFile& file, std::uint8_t* out);
std::expected<std::string, std::string> decompress(const EmbeddedFile& file);

std::string_view mime_type_for(std::string_view path);

// Which Content-Security-Policy header goes with a response.
enum class PolicyKind {
  none,  // not HTML, no policy of its own: no header
  main,  // the main policy, with the start-up script hashes and the file's inline-script hashes
  own,   // the path's own policy, as written
};

// What the scheme handler answers for one request: a file to send or a 404 with empty body.
struct SchemeAnswer {
  const EmbeddedFile* file = nullptr;  // null: 404
  std::string_view mime;
  PolicyKind policy = PolicyKind::none;
  const PathPolicy* own_policy = nullptr;  // set exactly when policy is PolicyKind::own
};

// Serves host "localhost" only; "/" is "/index.html"; `path` excludes the query. A path listed
// in `path_policies` takes its own policy; any other HTML file the main one.
SchemeAnswer route_request(std::span<const EmbeddedFile> files, std::span<const PathPolicy> path_policies,
                           std::string_view host, std::string_view path);

// The Content-Security-Policy header of `answer`, or nullopt when it carries none.
std::optional<std::string> policy_header(const SchemeAnswer& answer, std::span<const CspDirective> main_policy,
                                         std::span<const std::string> startup_script_hashes);

}  // namespace velmora::shell
