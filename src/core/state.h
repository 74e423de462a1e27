// The two pieces of shared state that command handlers take by type.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "db/sqlite.h"

namespace velmora {

inline constexpr const char kPoisonedLockError[] = "数据库锁定失败: poisoned lock: another task failed inside";

// The process's one SQLite connection behind one mutex with a poison flag.
//
// Every use of the connection, statement finalization included, happens while a Guard is held.
// A Guard destroyed by unwinding (an exception escaping while it is held) poisons the state for
// the rest of the process; an error returned as a value does not.
class DbState {
 public:
  explicit DbState(db::Connection conn) : conn_(std::move(conn)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  class Guard {
   public:
    Guard(Guard&& other) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    ~Guard();
    sqlite3* conn() const { return state_->conn_.get(); }

   private:
    friend class DbState;
    Guard(DbState* state, std::unique_lock<std::mutex> lock);
    DbState* state_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_;
  };

  // Waits for the lock. Fails with kPoisonedLockError (the whole text, to be passed on
  // unchanged) when an earlier holder ended abnormally; the lock is then released at once.
  std::expected<Guard, std::string> lock();

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  db::Connection conn_;
};

// The application-wide stop flag of the running generation; false at start. Copies share the
// flag. Lock-free; safe from any thread.
class GenerationFlag {
 public:
  GenerationFlag() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  // A generation starts: clears the flag and returns its old value.
  bool clear() const { return flag_->exchange(false, std::memory_order_seq_cst); }
  // stop_generation: sets the flag and returns its old value.
  bool request_stop() const { return flag_->exchange(true, std::memory_order_seq_cst); }
  bool stop_requested() const { return flag_->load(std::memory_order_seq_cst); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace velmora
