// The one ordered channel from command tasks back to a page: events and answers travel through
// the same FIFO, so a command's events always arrive before its answer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

struct Delivery {
  enum class Kind : std::uint8_t {
    kEvent,  // `name` with the compact JSON payload `body`
    kOk,     // the answer to call `call`: `body` is the reply's JSON
    kErr,    // the answer to call `call`: `body` is the error text
  };
  Kind kind;
  std::string call;
  std::string name;
  std::string body;
};

// A multi-producer queue drained by one consumer thread.
//
// push() may be called from any thread; when the queue turns non-empty it calls the wake hook
// (outside the lock), which must not block: the shell schedules one idle source there. drain()
// and wait() belong to the consumer thread. The FIFO also counts the calls in flight: a
// Responder counts from its construction until its answer is queued.
class Fifo {
 public:
  explicit Fifo(std::function<void()> wake = {});
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  void push(Delivery delivery);

  // Everything queued so far, oldest first; empty when nothing is queued.
  std::deque<Delivery> drain();
  // Blocks until something is queued, then drains.
  std::deque<Delivery> wait_drain();
  // Hands every delivery to `consume`, in order, until no call is in flight and the queue is
  // empty. For the tool and tests, whose consumer is the thread that calls this.
  void drain_until_idle(const std::function<void(Delivery&)>& consume);

  std::size_t in_flight() const;

 private:
  friend class Responder;
  void begin_call();
  void finish_call(Delivery answer);
  void push_locked(Delivery delivery, std::unique_lock<std::mutex>& lock);

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Delivery> queue_;
  std::size_t in_flight_ = 0;
};

// The one-time way back for one call. Move-only; answering consumes it, and answering again
// (or after a move) does nothing. A responder destroyed unanswered answers with an internal
// error, so a call is never left hanging. Holds shared ownership of its FIFO.
class Responder {
 public:
  Responder() = default;
  Responder(std::shared_ptr<Fifo> fifo, std::string call_id);
  Responder(Responder&& other) noexcept = default;
  Responder& operator=(Responder&& other) noexcept;
  ~Responder();

  void resolve(std::string reply_json);
  void reject(std::string error_text);
  bool answered() const { return fifo_ == nullptr; }

 private:
  void answer(Delivery::Kind kind, std::string body);

  std::shared_ptr<Fifo> fifo_;
  std::string call_;
};

// Where a command's events go: the calling window. Thread-safe: called from task threads.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

// An event sink that queues into a FIFO, behind the answers already queued.
class FifoEventSink final : public EventSink {
 public:
  explicit FifoEventSink(std::shared_ptr<Fifo> fifo) : fifo_(std::move(fifo)) {}
  void emit(std::string_view event, std::string payload_json) override;

 private:
  std::shared_ptr<Fifo> fifo_;
};

}  // namespace velmora
