// The page's content security policy and the shell's other security switches, as data, and the
// header text built from them. Pure; safe from any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// A policy of its own for one served path, sent instead of the main policy and exactly as
// written: the shell appends no source to it.
struct PathPolicy {
  std::string path;  // as requested: "/" + the path relative to the page folder
  std::vector<CspDirective> csp;
};

struct SecurityRecord {
  std::vector<CspDirective> csp;  // the main policy: every HTML file without a path policy
  std::vector<PathPolicy> path_policies;
  std::optional<std::vector<CspDirective>> dev_csp;  // none
  bool freeze_prototype = false;
  bool keep_policy_unmodified = false;  // false: the shell appends its script hashes
  bool asset_protocol = false;          // no handler registered, no path allowed
  std::vector<std::string> asset_protocol_scope;
  bool isolation_frame = false;  // calls go straight to the bridge
  std::vector<std::string> capabilities;
  std::vector<std::pair<std::string, std::string>> extra_headers;
};

// The application's record: the configured policy, everything else at its default.
SecurityRecord application_security_record();

// The entry of `path`, or null.
const PathPolicy* find_path_policy(std::span<const PathPolicy> policies, std::string_view path);

// "name src src; name src": "; " between directives, no final ";".
std::string csp_text(std::span<const CspDirective> directives);

// The header sent with an HTML file: the configured text with `script_sources` appended, in
// order, to script-src after its configured sources. No other directive changes.
std::string csp_header(std::span<const CspDirective> directives, std::span<const std::string> script_sources);

// "'sha256-{standard Base64 with padding of SHA-256(text)}'".
std::string sha256_source(std::string_view text);

}  // namespace velmora::shell
