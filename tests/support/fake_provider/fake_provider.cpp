/*
 * Implements the fake provider behind a pimpl whose Impl keeps gates, the teardown flag, queued
 * scripts, fallback answers and recorded requests under one mutex and condition variable. It runs
 * either an httplib server or a raw accept loop with one worker thread per connection. Every
 * request passes through arrive(), which counts it, usually records it and picks its response. The
 * response's body steps then run through run_steps. stop() sets the teardown flag first so that
 * every blocked step returns, then stops the listener, shuts connections down and joins the
 * threads.
 */
#include "support/fake_provider/fake_provider.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace velmora::testing {
namespace {

// ranges::equal also compares lengths, so "Content-Type" matches "content-type" but a prefix never
// matches. The unsigned char casts keep tolower defined for bytes above 127.
bool equals_nocase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Scans in order and returns the first match, so a repeated header yields its earliest value.
std::optional<std::string> find_header(const std::vector<std::pair<std::string, std::string>>& headers,
                                       std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_nocase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace

// unsetenv of an absent name is not an error, so every listed name is cleared unconditionally for
// the whole process.
void clear_proxy_environment() {
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const { return find_header(headers, name); }

// Shared by the server threads and the test thread; every member under `mu_`.
class FakeProvider::Impl {
 public:
  explicit Impl(Mode mode) : mode_(mode) {}

  // --- gates, teardown and recording ---

  // Waits until `gate` is released; false when teardown came first.
  bool wait_gate(const std::string& gate) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return tearing_down_ || released_.contains(gate); });
    // Checked again because the wait also ends on teardown; a gate released before teardown still
    // reports true.
    return released_.contains(gate);
  }
  void wait_teardown() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return tearing_down_; });
  }
  void release(const std::string& gate) {
    std::lock_guard lock(mu_);
    // released_ is a set and nothing removes from it, so releasing twice is harmless and a gate
    // stays open.
    released_.insert(gate);
    // notify_all, because threads waiting on different gates, on teardown or on a request count
    // all share cv_.
    cv_.notify_all();
  }
  void begin_teardown() {
    std::lock_guard lock(mu_);
    // Never reset, so after teardown every gate wait and silent step returns at once.
    tearing_down_ = true;
    cv_.notify_all();
  }
  // Records a request and takes its script (nothing when unscripted).
  std::optional<ScriptedResponse> arrive(RecordedRequest request) {
    std::lock_guard lock(mu_);
    // Counted before anything else so that wait_for_requests sees every arrival, including
    // answer_always ones that are never stored.
    ++request_count_;
    cv_.notify_all();
    // Priority is queued scripts, then a copy of always_, then respond_, else nothing. With one
    // script queued and always_ set, the first request takes the script and the second gets
    // always_ unrecorded.
    if (scripts_.empty() && always_) return always_;  // counted, not recorded
    requests_.push_back(std::move(request));
    // respond_ runs with mu_ held and sees the stored record, which is why it must not call back
    // into the provider.
    if (scripts_.empty() && respond_) return respond_(requests_.back());
    if (scripts_.empty()) return std::nullopt;
    ScriptedResponse next = std::move(scripts_.front());
    scripts_.pop_front();
    return next;
  }
  void script(ScriptedResponse response) {
    std::lock_guard lock(mu_);
    scripts_.push_back(std::move(response));
  }
  void answer_always(ScriptedResponse response) {
    std::lock_guard lock(mu_);
    always_ = std::move(response);
  }
  void answer_with(std::function<ScriptedResponse(const RecordedRequest&)> respond) {
    std::lock_guard lock(mu_);
    respond_ = std::move(respond);
  }
  std::size_t request_count() const {
    std::lock_guard lock(mu_);
    return request_count_;
  }
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mu_);
    // wait_for returns the predicate's last value, so a count of 0 returns true at once.
    return cv_.wait_for(lock, deadline, [&] { return request_count_ >= count; });
  }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mu_);
    // Returns a copy taken under the lock, so the caller can read it while server threads keep
    // appending.
    return requests_;
  }

  // Runs the body steps through `write`; false when the connection is to break (a break step,
  // a failed write, or teardown while waiting).
  template <typename Write>
  bool run_steps(const std::vector<Step>& steps, Write&& write, std::size_t* written) {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Kind::kWrite:
          if (!write(step.text)) return false;
          // Only write-step bytes are counted; the Content-Length provider compares this total
          // against the declared length.
          if (written) *written += step.text.size();
          break;
        case Step::Kind::kGate:
          if (!wait_gate(step.text)) return false;
          break;
        case Step::Kind::kPause:
          // Sleeps without holding mu_, so other connections keep being served.
          std::this_thread::sleep_for(step.pause);
          break;
        case Step::Kind::kSilent:
          // Holds the connection open and silent until teardown, then breaks it; any steps after
          // it never run.
          wait_teardown();
          return false;
        case Step::Kind::kBreak:
          return false;
      }
    }
    return true;
  }

  // --- HTTP mode ---

  void start_http() {
    // Each response blocked on a gate or silent step occupies one pool thread, so the pool bounds
    // how many can wait at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_.set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    // A non-positive port means the bind failed.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake provider: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so teardown must not come earlier.
    while (!server_.is_running()) std::this_thread::yield();
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    // raw_head stays empty in HTTP mode.
    RecordedRequest record{req.method, req.path, {}, req.body, {}};
    for (const auto& [key, value] : req.headers) {
      // httplib files the peer's addresses among the headers.
      if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") {
        continue;
      }
      record.headers.emplace_back(key, value);
    }
    std::optional<ScriptedResponse> script = arrive(std::move(record));
    if (!script) {
      // An unscripted request is still counted and recorded by arrive() before getting this 500.
      res.status = 500;
      res.set_content("no scripted response", "text/plain");
      return;
    }
    // Waits before status and headers are set, so the client receives nothing until release. A
    // false result on teardown is ignored and the response goes out.
    if (!script->head_gate.empty()) wait_gate(script->head_gate);

    res.status = script->status;
    // Content-Type goes through the content-provider calls' own argument rather than set_header;
    // every other scripted header is copied as given.
    const std::string content_type = find_header(script->headers, "Content-Type").value_or(std::string());
    for (const auto& [key, value] : script->headers) {
      if (!equals_nocase(key, "Content-Type")) res.set_header(key, value);
    }
    // Shared because the provider lambdas are copied into httplib's callbacks and run after this
    // function returns.
    auto steps = std::make_shared<std::vector<Step>>(std::move(script->steps));
    // Builds a writer bound to the sink of the current callback; a failed sink.write makes
    // run_steps break the connection.
    auto write_to = [](httplib::DataSink& sink) {
      return [&sink](const std::string& bytes) { return sink.write(bytes.data(), bytes.size()); };
    };

    switch (script->framing) {
      case Framing::kContentLength: {
        std::size_t total = 0;
        for (const Step& step : *steps) {
          if (step.kind == Step::Kind::kWrite) total += step.text.size();
        }
        // Writes of 5 and 7 bytes with no content_length declare 12. With content_length 20, only
        // 12 are written, the provider returns false and the body breaks off short.
        const std::size_t declared = script->content_length.value_or(total);
        // With nothing declared and no steps, a plain empty body is set instead of a provider.
        if (declared == 0 && steps->empty()) {
          res.set_content("", content_type);
          break;
        }
        res.set_content_provider(declared, content_type,
                                 [this, steps, declared, write_to](std::size_t, std::size_t, httplib::DataSink& sink) {
                                   std::size_t written = 0;
                                   const bool ok = run_steps(*steps, write_to(sink), &written);
                                   return ok && written >= declared;  // false closes the connection
                                 });
        break;
      }
      case Framing::kCloseDelimited:
        // The body ends where the connection closes: returning false makes httplib close it at
        // once (after done() it would keep the socket until its keep-alive time-out).
        res.set_content_provider(content_type, [this, steps, write_to](std::size_t, httplib::DataSink& sink) {
          // The result is ignored: this framing always ends by closing the connection.
          run_steps(*steps, write_to(sink), nullptr);
          return false;
        });
        break;
      case Framing::kChunked:
        // done() sends the terminating chunk only when every step succeeded; on failure, returning
        // false drops the connection without it, leaving a truncated chunked body.
        res.set_chunked_content_provider(content_type, [this, steps, write_to](std::size_t, httplib::DataSink& sink) {
          if (!run_steps(*steps, write_to(sink), nullptr)) return false;
          sink.done();
          return true;
        });
        break;
    }
    // Without a scripted Content-Type, the empty value is removed so that the response carries
    // none.
    if (content_type.empty()) res.headers.erase("Content-Type");
  }

  // --- raw-socket mode ---

  void start_raw() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 64) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      throw std::runtime_error("fake provider: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { accept_loop(); });
  }

  void accept_loop() {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // A failed poll, such as one interrupted by a signal, is simply retried.
      if (::poll(fds, 2, -1) < 0) continue;
      // A wake ends the loop even when a connection is pending at the same time.
      if (fds[1].revents != 0) return;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // connections_ and workers_ are guarded by mu_ because stop() takes them from the test
      // thread.
      std::lock_guard lock(mu_);
      connections_.push_back(fd);
      workers_.emplace_back([this, fd] { serve_raw(fd); });
    }
  }

  void serve_raw(int fd) {
    RecordedRequest record;
    std::string data;
    char buffer[65536];
    std::size_t head_end;
    // Reads until the blank line ending the head; if the peer closes first, the worker returns
    // before arrive(), so the request is neither counted nor recorded.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    record.raw_head = data.substr(0, head_end + 4);
    parse_raw_head(record);
    // A missing header reads as "0". With "Content-Length: 12" and 5 body bytes already read, the
    // loop below reads at least 7 more.
    const std::size_t body_size = std::strtoull(record.header("Content-Length").value_or("0").c_str(), nullptr, 10);
    record.body = data.substr(head_end + 4);
    while (record.body.size() < body_size) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      record.body.append(buffer, static_cast<std::size_t>(n));
    }
    std::optional<ScriptedResponse> script = arrive(std::move(record));
    if (!script) return;
    run_steps(
        script->steps,
        [fd](const std::string& bytes) {
          std::size_t sent = 0;
          while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; the
            // loop resends after partial sends.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
          }
          return true;
        },
        nullptr);
    ::shutdown(fd, SHUT_WR);  // the descriptor itself is closed at teardown
  }

  // "POST /v1/chat HTTP/1.1" yields method POST and path /v1/chat. Header lines follow until find
  // returns 0 at the blank line, with leading spaces trimmed from each value.
  static void parse_raw_head(RecordedRequest& record) {
    std::string_view head = record.raw_head;
    std::size_t eol = head.find("\r\n");
    std::string_view request_line = head.substr(0, eol);
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = request_line.find(' ', sp1 + 1);
    record.method = std::string(request_line.substr(0, sp1));
    record.path = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
    head.remove_prefix(eol + 2);
    while ((eol = head.find("\r\n")) != 0 && eol != std::string_view::npos) {
      std::string_view line = head.substr(0, eol);
      const std::size_t colon = line.find(':');
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      record.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      head.remove_prefix(eol + 2);
    }
  }

  // --- lifecycle ---

  void start() { mode_ == Mode::kHttp ? start_http() : start_raw(); }

  void stop() {
    // Teardown comes first so that steps blocked on gates or silence return; otherwise the joins
    // below could wait forever.
    begin_teardown();
    if (mode_ == Mode::kHttp) {
      server_.stop();
      if (thread_.joinable()) thread_.join();
      return;
    }
    [[maybe_unused]] auto ignored = ::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mu_);
      // SHUT_RDWR makes a worker blocked in recv see end of stream and its sends fail. Workers are
      // joined outside the lock because they take mu_ in arrive().
      for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
      workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    // Descriptors are closed only after every worker is joined, so no worker can touch a reused
    // descriptor number.
    for (int fd : connections_) ::close(fd);
    for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Set once in start() before any reader, and only read afterwards.
  int port_ = 0;

 private:
  const Mode mode_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::set<std::string> released_;
  bool tearing_down_ = false;
  // Matched to requests in arrival order, one each, and consumed as used.
  std::deque<ScriptedResponse> scripts_;
  std::vector<RecordedRequest> requests_;
  std::size_t request_count_ = 0;
  std::optional<ScriptedResponse> always_;
  std::function<ScriptedResponse(const RecordedRequest&)> respond_;

  httplib::Server server_;
  std::thread thread_;

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<int> connections_;
  std::vector<std::thread> workers_;
};

FakeProvider::FakeProvider(Mode mode) : impl_(std::make_unique<Impl>(mode)) {
  // Runs before the server starts, so clients in this process never see a proxy setting while the
  // fake is up.
  clear_proxy_environment();
  impl_->start();
}

// All server threads are joined here, before Impl and its state are destroyed.
FakeProvider::~FakeProvider() { impl_->stop(); }

int FakeProvider::port() const { return impl_->port_; }

std::string FakeProvider::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port_); }

void FakeProvider::script(ScriptedResponse response) { impl_->script(std::move(response)); }

void FakeProvider::release(const std::string& gate) { impl_->release(gate); }

bool FakeProvider::wait_for_requests(std::size_t count, std::chrono::milliseconds deadline) const {
  return impl_->wait_for_requests(count, deadline);
}

std::size_t FakeProvider::request_count() const { return impl_->request_count(); }

void FakeProvider::answer_always(ScriptedResponse response) { impl_->answer_always(std::move(response)); }

void FakeProvider::answer_with(std::function<ScriptedResponse(const RecordedRequest&)> respond) {
  impl_->answer_with(std::move(respond));
}

std::vector<RecordedRequest> FakeProvider::requests() const { return impl_->requests(); }

}  // namespace velmora::testing
