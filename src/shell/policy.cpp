#include "shell/policy.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>

namespace velmora::shell {

SecurityRecord application_security_record() {
  SecurityRecord r;
  r.csp = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "asset:", "https://asset.localhost", "data:"}},
      {"connect-src", {"'self'"}},
  };
  // The card frame departs from "one HTML file, one policy" on purpose. A document written
  // into a frame from text inherits the main policy, under which a card's intro-page scripts
  // could never run. So the card's document is written into this file instead, under a policy
  // of its own: inline and evaluated scripts, inline styles, and data: images, fonts and media;
  // no network. Nothing is appended to it: a hash or nonce source would make the web view ignore
  // 'unsafe-inline'. The page loads the file in a frame sandboxed without allow-same-origin, so
  // it has no origin, no storage and no bridge key.
  r.path_policies = {
      {"/card-frame.html",
       {
           {"default-src", {"'none'"}},
           {"script-src", {"'unsafe-inline'", "'unsafe-eval'"}},
           {"style-src", {"'unsafe-inline'"}},
           {"img-src", {"data:"}},
           {"font-src", {"data:"}},
           {"media-src", {"data:"}},
       }},
  };
  return r;
}

const PathPolicy* find_path_policy(std::span<const PathPolicy> policies, std::string_view path) {
  auto it = std::ranges::find(policies, path, &PathPolicy::path);
  return it == policies.end() ? nullptr : &*it;
}

std::string csp_header(std::span<const CspDirective> directives, std::span<const std::string> script_sources) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += ' ', out += s;
    if (d.name == "script-src")
      for (const auto& s : script_sources) out += ' ', out += s;
  }
  return out;
}

std::string csp_text(std::span<const CspDirective> directives) { return csp_header(directives, {}); }

std::string sha256_source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

}  // namespace velmora::shell
