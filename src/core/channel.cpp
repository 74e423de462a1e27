/*
 * Implements the FIFO that carries events and answers to one consumer, and the Responder that
 * answers a call once. The consumer is woken only when the queue turns non-empty. The in-flight
 * count rises when a Responder is built and falls as its answer is queued.
 */
#include "core/channel.h"

#include <utility>

namespace velmora {

Fifo::Fifo(std::function<void()> wake) : wake_(std::move(wake)) {}

// The caller holds `lock`, which is released here before notifying, so neither the waiter nor the
// wake hook runs under mutex_.
void Fifo::push_locked(Delivery delivery, std::unique_lock<std::mutex>& lock) {
  bool was_empty = queue_.empty();
  queue_.push_back(std::move(delivery));
  lock.unlock();
  // Waiters wait only while the queue is empty: later pushes need no wake-up.
  if (!was_empty) return;
  ready_.notify_one();
  if (wake_) wake_();
}

void Fifo::push(Delivery delivery) {
  std::unique_lock<std::mutex> lock(mutex_);
  push_locked(std::move(delivery), lock);
}

void Fifo::begin_call() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++in_flight_;
}

// Decrementing and queuing under one lock means drain_until_idle never sees in_flight_ at zero
// while this answer is still unqueued.
void Fifo::finish_call(Delivery answer) {
  std::unique_lock<std::mutex> lock(mutex_);
  --in_flight_;
  push_locked(std::move(answer), lock);
}

std::deque<Delivery> Fifo::drain() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(queue_, {});
}

std::deque<Delivery> Fifo::wait_drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return !queue_.empty(); });
  return std::exchange(queue_, {});
}

// consume runs with the mutex released, so it may push or start calls whose answers extend the
// loop. The loop returns only once a wait sees an empty queue and zero calls in flight.
void Fifo::drain_until_idle(const std::function<void(Delivery&)>& consume) {
  while (true) {
    std::deque<Delivery> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || in_flight_ == 0; });
      if (queue_.empty()) return;
      batch = std::exchange(queue_, {});
    }
    for (auto& d : batch) consume(d);
  }
}

std::size_t Fifo::in_flight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return in_flight_;
}

Responder::Responder(std::shared_ptr<Fifo> fifo, std::string call_id)
    : fifo_(std::move(fifo)), call_(std::move(call_id)) {
  fifo_->begin_call();
}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (fifo_) answer(Delivery::Kind::kErr, "命令执行失败: no answer");
    fifo_ = std::move(other.fifo_);
    call_ = std::move(other.call_);
  }
  return *this;
}

Responder::~Responder() {
  if (fifo_) answer(Delivery::Kind::kErr, "命令执行失败: no answer");
}

void Responder::answer(Delivery::Kind kind, std::string body) {
  if (!fifo_) return;
  // Moving fifo_ out first makes answered() true, so later answers and the destructor do nothing.
  std::shared_ptr<Fifo> fifo = std::move(fifo_);
  fifo->finish_call(Delivery{kind, std::move(call_), {}, std::move(body)});
}

void Responder::resolve(std::string reply_json) { answer(Delivery::Kind::kOk, std::move(reply_json)); }
void Responder::reject(std::string error_text) { answer(Delivery::Kind::kErr, std::move(error_text)); }

void FifoEventSink::emit(std::string_view event, std::string payload_json) {
  fifo_->push(Delivery{Delivery::Kind::kEvent, {}, std::string(event), std::move(payload_json)});
}

}  // namespace velmora
