#include "shell/download_name.h"

#include <fmt/format.h>

namespace velmora::shell {
namespace {

constexpr size_t kMaxName = 255;  // bytes, as most Linux file systems allow

// The longest prefix of `text` of at most `bytes` bytes that ends on a UTF-8 boundary.
std::string_view utf8_prefix(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string clean_segment(std::string_view suggested) {
  const size_t cut = suggested.find_last_of("/\\");
  std::string_view segment = cut == std::string_view::npos ? suggested : suggested.substr(cut + 1);
  while (segment.starts_with('.')) segment.remove_prefix(1);
  std::string out;
  for (char c : segment) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '_' : c;
  }
  return out.empty() ? std::string(kDefaultDownloadName) : out;
}

// `stem` + `suffix` + `extension`, the stem (else the whole) shortened to fit kMaxName.
std::string fit(std::string_view stem, std::string_view suffix, std::string_view extension) {
  if (suffix.size() + extension.size() >= kMaxName) {
    const std::string whole = std::string(stem) + std::string(extension);
    return std::string(utf8_prefix(whole, kMaxName - suffix.size())) + std::string(suffix);
  }
  return fmt::format("{}{}{}", utf8_prefix(stem, kMaxName - suffix.size() - extension.size()), suffix, extension);
}

}  // namespace

std::string download_file_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken) {
  const std::string name = clean_segment(suggested);
  const size_t dot = name.rfind('.');  // never 0: leading dots are gone
  const std::string_view stem = std::string_view(name).substr(0, dot);
  const std::string_view extension = dot == std::string::npos ? "" : std::string_view(name).substr(dot);
  std::string candidate = fit(stem, "", extension);
  for (unsigned n = 1; taken(candidate); ++n) candidate = fit(stem, fmt::format(" ({})", n), extension);
  return candidate;
}

}  // namespace velmora::shell
