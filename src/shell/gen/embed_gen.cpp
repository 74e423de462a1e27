#include "shell/gen/embed_gen.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <brotli/encode.h>
#include <fmt/format.h>

#include "shell/embedded.h"
#include "shell/policy.h"

namespace velmora::shell::gen {
namespace {

namespace fs = std::filesystem;

bool iequals_at(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  return true;
}

size_t ifind(std::string_view text, std::string_view word, size_t from) {
  for (size_t i = from; i + word.size() <= text.size(); ++i)
    if (iequals_at(text, i, word)) return i;
  return std::string_view::npos;
}

// A C string literal: printable ASCII as is, everything else as three-digit octal escapes.
std::string c_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      out += '\\', out += static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7f && c != '?')
      out += static_cast<char>(c);
    else
      out += fmt::format("\\{:03o}", c);
  }
  return out + "\"";
}

void write_hash_array(std::string& out, std::string_view name, const std::vector<std::string>& hashes) {
  if (hashes.empty()) return;
  out += fmt::format("constexpr std::string_view {}[] = {{", name);
  for (const auto& h : hashes) out += c_literal(h) + ", ";
  out += "};\n";
}

}  // namespace

std::expected<std::vector<SourceFile>, std::string> read_folder(const fs::path& dir) {
  std::vector<SourceFile> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in) return std::unexpected(fmt::format("cannot read {}", it->path().string()));
    std::string path = "/";
    path += fs::relative(it->path(), dir).generic_string();
    files.push_back({std::move(path), content.str()});
  }
  if (ec) return std::unexpected(fmt::format("cannot list {}: {}", dir.string(), ec.message()));
  std::ranges::sort(files, {}, &SourceFile::path);
  return files;
}

std::vector<std::string_view> inline_bodies(std::string_view html, std::string_view tag) {
  std::vector<std::string_view> bodies;
  const std::string open = fmt::format("<{}", tag);
  const std::string close = fmt::format("</{}", tag);
  for (size_t pos = ifind(html, open, 0); pos != std::string_view::npos; pos = ifind(html, open, pos)) {
    const size_t after = pos + open.size();
    if (after >= html.size()) break;
    const char next = html[after];
    if (next != '>' && !std::isspace(static_cast<unsigned char>(next))) {
      pos = after;
      continue;
    }
    const size_t gt = html.find('>', after);
    if (gt == std::string_view::npos) break;
    const auto attributes = html.substr(after, gt - after);
    const size_t end = ifind(html, close, gt + 1);
    if (end == std::string_view::npos) break;
    if (tag != "script" || ifind(attributes, "src", 0) == std::string_view::npos)
      bodies.push_back(html.substr(gt + 1, end - gt - 1));
    pos = end + close.size();
  }
  return bodies;
}

std::expected<GeneratedEntry, std::string> make_entry(const SourceFile& file, int quality) {
  GeneratedEntry e{file.path, {}, file.content.size(), {}, {}};
  size_t size = BrotliEncoderMaxCompressedSize(file.content.size());
  if (size == 0) size = file.content.size() + 1024;
  e.brotli.resize(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, file.content.size(),
                             reinterpret_cast<const uint8_t*>(file.content.data()), &size,
                             reinterpret_cast<uint8_t*>(e.brotli.data())))
    return std::unexpected(fmt::format("cannot compress {}", file.path));
  e.brotli.resize(size);
  if (mime_type_for(file.path) == "text/html") {
    for (auto body : inline_bodies(file.content, "script")) e.script_hashes.push_back(sha256_source(body));
    for (auto body : inline_bodies(file.content, "style")) e.style_hashes.push_back(sha256_source(body));
  }
  return e;
}

std::string generate_source(const std::vector<GeneratedEntry>& entries, std::string_view bridge_script) {
  std::string out =
      "// Generated at build time from the interface files. Do not edit.\n"
      "#include \"shell/embedded.h\"\n\n"
      "namespace velmora::shell {\nnamespace {\n\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    out += fmt::format("constexpr std::uint8_t kData{}[] = {{", i);
    for (size_t b = 0; b < e.brotli.size(); ++b) {
      if (b % 24 == 0) out += "\n";
      out += fmt::format("{},", static_cast<unsigned char>(e.brotli[b]));
    }
    out += "\n};\n";
    write_hash_array(out, fmt::format("kScripts{}", i), e.script_hashes);
    write_hash_array(out, fmt::format("kStyles{}", i), e.style_hashes);
  }
  out += "\nconstexpr EmbeddedFile kFiles[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    out += fmt::format("    {{{}, {{kData{}, {}}}, {}, {}, {}}},\n", c_literal(e.path), i, e.brotli.size(),
                       e.raw_length, e.script_hashes.empty() ? "{}" : fmt::format("kScripts{}", i),
                       e.style_hashes.empty() ? "{}" : fmt::format("kStyles{}", i));
  }
  out += "};\n\n";
  out += fmt::format("constexpr std::string_view kBridge = {};\n", c_literal(bridge_script));
  out += fmt::format("constexpr std::string_view kBridgeHash = {};\n\n", c_literal(sha256_source(bridge_script)));
  out +=
      "}  // namespace\n\n"
      "EmbeddedFiles generated_embedded_files() { return {kFiles, {std::string(kBridgeHash)}}; }\n"
      "std::string_view bridge_primitive_script() { return kBridge; }\n\n"
      "}  // namespace velmora::shell\n";
  return out;
}

}  // namespace velmora::shell::gen
