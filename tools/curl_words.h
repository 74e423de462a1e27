// Words of libcurl's (and OpenSSL's) error-buffer texts that the page's hints recognise in a
// transfer's cause (a TransferResult's `error` holds the error buffer's text when libcurl wrote
// one). They are libcurl's words, not this program's: tests/tools/curl_words_test.cpp provokes
// each with a real transfer against 127.0.0.1, so a libcurl that words them otherwise fails there.
#pragma once

#include <string_view>

namespace velmora::tools::curl_words {

// The body broke off before its end: "… outstanding read data remaining" (chunked) or "… {n} bytes
// remaining to read" (a declared length).
inline constexpr std::string_view kTransferClosed = "transfer closed with ";
// A TLS handshake that never got an answer within the limit on connecting.
inline constexpr std::string_view kSslTimeout = "SSL connection timeout";
// A TLS handshake answered by a server that speaks plain HTTP.
inline constexpr std::string_view kWrongVersion = "wrong version number";

}  // namespace velmora::tools::curl_words
