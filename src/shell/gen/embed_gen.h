// Build-time embedding of the interface files: compress each with Brotli, hash the inline
// scripts and styles of HTML files and the bridge primitive, and write a C++ source holding
// the table. Output depends only on the inputs.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell::gen {

struct SourceFile {
  std::string path;  // "/" + the path relative to the folder, "/" separators
  std::string content;
};

struct GeneratedEntry {
  std::string path;
  std::string brotli;
  std::size_t raw_length = 0;
  std::vector<std::string> script_hashes;  // 'sha256-…' sources, in document order
  std::vector<std::string> style_hashes;
};

// Every regular file under `dir`, sorted by path.
std::expected<std::vector<SourceFile>, std::string> read_folder(const std::filesystem::path& dir);

// Bodies of the inline `<tag>` elements of an HTML text (tag "script" or "style"); script
// elements with a src attribute are not inline.
std::vector<std::string_view> inline_bodies(std::string_view html, std::string_view tag);

std::expected<GeneratedEntry, std::string> make_entry(const SourceFile& file, int quality = 11);

// The C++ source defining generated_embedded_files() and bridge_primitive_script().
std::string generate_source(const std::vector<GeneratedEntry>& entries, std::string_view bridge_script);

}  // namespace velmora::shell::gen
