/*
 * Runs one libcurl POST and reports how it ended. post_model_request checks the URL and key,
 * builds the headers and binds one Transfer to libcurl's header, write and progress callbacks.
 * Transfer tracks header blocks until one is final, then asks on_head for the body mode that
 * decides whether body items are collected, streamed or refused. finish maps the curl result and
 * the Transfer's flags to a TransferResult, from which failed_status_message builds a status
 * message.
 */
#include "services/model_transport.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>

#include "services/body_text.h"
#include "services/model_endpoint.h"
#include "util/ascii.h"

namespace velmora::services {
namespace {

constexpr std::string_view kInvalidHeaderValue = "invalid header value";

// Any control byte, CR and LF included, is refused, so the key cannot end the Authorization line
// early; bytes above 0x7F pass.
bool is_header_safe(std::string_view value) {
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// CR and LF are trimmed only at the back because libcurl hands each header line over with its line
// ending.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// State of one transfer, shared with the libcurl callbacks.
class Transfer {
 public:
  explicit Transfer(const TransferHooks& hooks) : hooks_(hooks) {}

  // One header line, status lines and the blank line ending a block included.
  void header_line(std::string_view line) {
    if (final_) return;  // trailers
    line = trim_ows(line);
    if (line.starts_with("HTTP/")) {
      // A new block (interim, redirect or final) starts afresh.
      have_block_ = true;
      block_status_ = 0;
      block_location_ = false;
      block_content_type_.reset();
      // The code is read from after the first space; from_chars stops at the next non-digit, so
      // "HTTP/1.1 404 Not Found" gives 404 and a malformed code leaves 0.
      const std::size_t space = line.find(' ');
      if (space != std::string_view::npos) {
        std::string_view code = line.substr(space + 1);
        std::from_chars(code.data(), code.data() + code.size(), block_status_);
      }
      return;
    }
    if (line.empty()) {
      // A 3xx with Location is one libcurl follows, so its block is not final; a 1xx block stays
      // below 200 and is passed over as well.
      const bool followed_redirect = block_status_ >= 300 && block_status_ <= 399 && block_location_;
      if (have_block_ && block_status_ >= 200 && !followed_redirect) declare_final();
      return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim_ows(line.substr(colon + 1));
    if (util::equals_ascii_nocase(name, "content-type")) {
      // Only the first Content-Type of a block is kept; later duplicates are ignored.
      if (!block_content_type_) block_content_type_ = std::string(value);
    } else if (util::equals_ascii_nocase(name, "location")) {
      block_location_ = true;
    }
  }

  // One body item. Returns what the write callback must return.
  std::size_t body_item(std::string_view item) {
    if (!final_) declare_final();  // the body of a redirect libcurl did not follow
    // Returning 0 for an empty item equals its size, so libcurl does not treat it as a failure.
    if (item.empty()) return 0;
    switch (mode_) {
      case BodyMode::kSkip:
        skipped_ = true;
        // Aborts the transfer; skipped_ lets finish report kCompleted instead of kBroken.
        return CURL_WRITEFUNC_ERROR;
      case BodyMode::kWhole:
        body_.append(item);
        return item.size();
      case BodyMode::kStream:
        // The stop flag is checked before the item is handed over, so a stopped stream delivers
        // nothing more.
        if (stop_requested()) {
          stopped_ = true;
          return CURL_WRITEFUNC_ERROR;
        }
        // A null on_item in kStream discards the items but keeps the transfer going.
        if (hooks_.on_item && !hooks_.on_item(item)) {
          stopped_ = true;
          return CURL_WRITEFUNC_ERROR;
        }
        return item.size();
    }
    return item.size();
  }

  // Progress tick, about once a second while nothing arrives: non-zero aborts the transfer.
  int progress() {
    // A provider that never sends its head must not hold a stoppable call: aborted here, the call
    // ends as kNoResponse with libcurl's text for an aborted transfer.
    if (!final_) return stop_requested() ? 1 : 0;
    // Aborting here as well covers a kSkip body whose first item never arrives.
    if (mode_ == BodyMode::kSkip) {
      skipped_ = true;
      return 1;
    }
    if (mode_ == BodyMode::kStream && stop_requested()) {
      stopped_ = true;
      return 1;
    }
    return 0;
  }

  TransferResult finish(CURLcode code, const char* error_buffer) {
    TransferResult result;
    auto cause = [&] {
      // The error buffer is preferred when libcurl wrote into it; trailing line breaks are
      // stripped from either text.
      std::string text = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return text;
    };
    // A successful transfer whose last block was never declared final at its blank line, such as a
    // redirect libcurl did not follow, takes that block as the head.
    if (code == CURLE_OK && !final_ && have_block_) declare_final();
    if (!final_) {
      result.end = TransferEnd::kNoResponse;
      // A clean end with no head at all is reported with libcurl's text for an empty reply.
      result.error = code == CURLE_OK ? curl_easy_strerror(CURLE_GOT_NOTHING) : cause();
      return result;
    }
    result.head = std::move(head_);
    // skipped_ marks an abort this code caused after the head, so the result counts as complete
    // with an empty body.
    if (code == CURLE_OK || skipped_) {
      result.end = TransferEnd::kCompleted;
      result.body = std::move(body_);
    } else if (stopped_ || (mode_ == BodyMode::kStream && stop_requested())) {
      // The flag is looked at before an arrived read error.
      result.end = TransferEnd::kStopped;
    } else {
      result.end = TransferEnd::kBroken;
      result.error = cause();
    }
    return result;
  }

 private:
  bool stop_requested() const { return hooks_.stop_requested && hooks_.stop_requested(); }

  void declare_final() {
    final_ = true;
    head_.status = block_status_;
    head_.content_type = block_content_type_.value_or(std::string());
    // Runs once per transfer: every caller checks final_ first, and final_ never resets.
    mode_ = hooks_.on_head ? hooks_.on_head(head_) : BodyMode::kWhole;
  }

  // A reference: the hooks must outlive the Transfer, which holds within post_model_request.
  const TransferHooks& hooks_;
  bool have_block_ = false;
  int block_status_ = 0;
  bool block_location_ = false;
  std::optional<std::string> block_content_type_;
  bool final_ = false;
  ResponseHead head_;
  BodyMode mode_ = BodyMode::kWhole;
  bool stopped_ = false;
  bool skipped_ = false;
  std::string body_;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* transfer) {
  // size * count is the line's byte length; returning it whole tells libcurl to continue.
  static_cast<Transfer*>(transfer)->header_line(std::string_view(data, size * count));
  return size * count;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* transfer) {
  return static_cast<Transfer*>(transfer)->body_item(std::string_view(data, size * count));
}

int on_progress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(transfer)->progress();
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

TransferResult refused(std::string_view cause) {
  TransferResult result;
  result.end = TransferEnd::kNoResponse;
  result.error = std::string(cause);
  return result;
}

}  // namespace

void init_model_transport() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TransferResult post_model_request(const ModelRequest& request, const TransferHooks& hooks,
                                  std::chrono::milliseconds connect_limit) {
  init_model_transport();
  // The endpoint is checked before the key.
  const std::string url = clean_url_text(request.url);
  // Refusals here end as kNoResponse before any handle exists, using libcurl's
  // unsupported-protocol text for a bad scheme.
  if (!has_http_scheme(url)) return refused(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
  if (!is_header_safe(request.api_key)) return refused(kInvalidHeaderValue);

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return refused(curl_easy_strerror(CURLE_FAILED_INIT));

  std::string authorization = "Authorization: Bearer ";
  authorization += request.api_key;
  // On failure curl_slist_append returns null and leaves the old list intact; `headers` owns the
  // first node, the loop stops appending after a failure, and the check below reports it.
  curl_slist* list = curl_slist_append(nullptr, authorization.c_str());
  std::unique_ptr<curl_slist, SlistDeleter> headers(list);
  // "Expect:" with no value stops libcurl from sending Expect: 100-continue before the body.
  for (const char* line : {"Content-Type: application/json", "Expect:"}) {
    if (list != nullptr) list = curl_slist_append(list, line);
  }
  if (list == nullptr) return refused(curl_easy_strerror(CURLE_OUT_OF_MEMORY));

  Transfer transfer(hooks);
  char error_buffer[CURL_ERROR_SIZE];
  // Cleared so finish can tell whether libcurl wrote a message.
  error_buffer[0] = '\0';
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  // Keeps libcurl from using signals for its time-outs, which matters when calls run on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_limit.count()));
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);  // a proxy's CONNECT head is no head
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // An explicit size means the body is not measured with strlen and may hold NUL bytes.
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  // An empty string_view may have a null data(), so "" is passed instead.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Progress callbacks are off by default; enabling them is what lets Transfer::progress poll the
  // stop hook and abort.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

  // Every callback runs on this thread during perform, so Transfer needs no locking.
  const CURLcode code = curl_easy_perform(h);
  return transfer.finish(code, error_buffer);
}

std::string response_body_text(const TransferResult& result) {
  // A broken or stopped body gives "", so a failed status is then described without its body text.
  if (result.end != TransferEnd::kCompleted) return {};
  return decode_body_text(result.head.content_type, result.body);
}

std::string failed_status_message(const TransferResult& result, StatusFallback fallback) {
  return ai_status_message(result.head.status, response_body_text(result), fallback);
}

}  // namespace velmora::services
