/*
 * Tests the content-security and MIME policy. application_security_record gives the app-wide CSP
 * and a list of per-path policies, and csp_text renders a CSP record. csp_header renders the same
 * record with startup-script hash sources added, sha256_source formats one such source, and
 * mime_type_for picks a type from the path's extension.
 */
#include "shell/policy.h"

#include <gtest/gtest.h>

#include "shell/embedded.h"

namespace velmora::shell {
namespace {

TEST(Policy, ConfiguredText) {
  EXPECT_EQ(csp_text(application_security_record().csp),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: https://asset.localhost data:; connect-src 'self'");
}

TEST(Policy, TheCardFrameHasItsOwnPolicyAndNoOtherPathDoes) {
  const SecurityRecord record = application_security_record();
  // Exactly one path has its own policy.
  ASSERT_EQ(record.path_policies.size(), 1u);
  const PathPolicy* frame = find_path_policy(record.path_policies, "/card-frame.html");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(csp_text(frame->csp),
            "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval'; style-src 'unsafe-inline'; "
            "img-src data:; font-src data:; media-src data:");
  // Path lookup is an exact, case-sensitive match; a trailing slash or a different case finds
  // nothing.
  EXPECT_EQ(find_path_policy(record.path_policies, "/index.html"), nullptr);
  EXPECT_EQ(find_path_policy(record.path_policies, "/card-frame.html/"), nullptr);
  EXPECT_EQ(find_path_policy(record.path_policies, "/Card-Frame.html"), nullptr);
}

TEST(Policy, HeaderAppendsStartupScriptHashesToScriptSrcOnly) {
  const std::vector<std::string> hashes = {sha256_source("first();"), sha256_source("second();")};
  // The hashes go after 'self' in script-src, in the given order and separated by spaces; every
  // other directive is rendered unchanged.
  EXPECT_EQ(csp_header(application_security_record().csp, hashes),
            "default-src 'self'; script-src 'self' " + hashes[0] + " " + hashes[1] +
                "; style-src 'self' 'unsafe-inline'; img-src 'self' asset: https://asset.localhost "
                "data:; connect-src 'self'");
}

TEST(Policy, HashSources) {
  // Each source is the quoted form 'sha256-…' around a base64 digest of the input text.
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(Policy, HeaderOnlyOnHtml) {
  EXPECT_EQ(mime_type_for("/index.html"), "text/html");
  EXPECT_EQ(mime_type_for("/assets/a.js"), "text/javascript");
  EXPECT_EQ(mime_type_for("/assets/a.css"), "text/css");
  EXPECT_EQ(mime_type_for("/logo.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("/f.woff2"), "font/woff2");
  // An extension not in the table falls back to application/octet-stream.
  EXPECT_EQ(mime_type_for("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace velmora::shell
