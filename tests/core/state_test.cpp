/*
 * Checks DbState::lock, StateRegistry and GenerationFlag. A guard that goes out of scope because
 * an exception thrown after it was taken is unwinding poisons the state for good. A normal scope
 * exit, or a guard taken and released inside another exception's unwinding, does not.
 * StateRegistry keeps the first object registered per type, and GenerationFlag copies share one
 * flag.
 */
#include "core/state.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "db/schema.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::exists;

TEST(DbStateLock, ValueErrorDoesNotPoison) {
  testing::TempDir dir;
  DbState state(db::init_database(dir / "data.db").value());
  {
    auto guard = state.lock();
    ASSERT_TRUE(guard.has_value());
    EXPECT_NE(guard->conn(), nullptr);
  }
  // After the guard's scope ends normally a second lock succeeds.
  EXPECT_TRUE(state.lock().has_value());
}

TEST(DbStateLock, UnwindingPoisonsForGood) {
  testing::TempDir dir;
  DbState state(db::init_database(dir / "data.db").value());
  EXPECT_THROW(
      {
        auto guard = state.lock();
        throw std::runtime_error("boom");
      },
      std::runtime_error);
  // Poisoning is permanent: each later lock fails with the same message, not only the first.
  for (int i = 0; i < 2; ++i) {
    auto again = state.lock();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "数据库锁定失败: poisoned lock: another task failed inside");
  }
}

TEST(DbStateLock, GuardTakenWhileUnwindingPoisonsOnlyOnNewException) {
  testing::TempDir dir;
  DbState state(db::init_database(dir / "data.db").value());
  struct LocksInDestructor {
    DbState& s;
    ~LocksInDestructor() { (void)s.lock(); }  // a clean use during another unwinding
  };
  EXPECT_THROW(
      {
        LocksInDestructor l{state};
        throw std::runtime_error("elsewhere");
      },
      std::runtime_error);
  // The guard in the destructor was created after the throw began, so releasing it during that
  // same unwinding does not count as a failure inside the lock.
  EXPECT_TRUE(state.lock().has_value());
}

TEST(StateRegistry, SecondRegistrationKeepsFirstAndClosesRejected) {
  testing::TempDir dir;
  StateRegistry registry;
  auto first = std::make_shared<DbState>(db::init_database(dir / "a.db").value());
  auto second = std::make_shared<DbState>(db::init_database(dir / "b.db").value());
  DbState* first_raw = first.get();
  // The rejected state's -wal and -shm files exist before manage and are gone once it returns
  // false, while the kept state's -wal stays.
  ASSERT_TRUE(exists(dir / "b.db-wal"));
  ASSERT_TRUE(exists(dir / "b.db-shm"));
  EXPECT_TRUE(registry.manage(std::move(first)));
  EXPECT_FALSE(registry.manage(std::move(second)));
  EXPECT_EQ(registry.get<DbState>().get(), first_raw);
  EXPECT_FALSE(exists(dir / "b.db-wal"));
  EXPECT_FALSE(exists(dir / "b.db-shm"));
  EXPECT_TRUE(exists(dir / "a.db-wal"));

  GenerationFlag flag;
  // flag is copied into the registry; because copies share state, request_stop on the local copy
  // is seen through the registered one.
  EXPECT_TRUE(registry.manage(std::make_shared<GenerationFlag>(flag)));
  EXPECT_FALSE(registry.manage(std::make_shared<GenerationFlag>()));
  flag.request_stop();
  EXPECT_TRUE(registry.get<GenerationFlag>()->stop_requested());  // the first one, shared
}

// try_get gives null for an unregistered type, while get throws std::logic_error.
TEST(StateRegistry, MissingTypeIsABug) {
  StateRegistry registry;
  EXPECT_EQ(registry.try_get<GenerationFlag>(), nullptr);
  EXPECT_THROW(registry.get<GenerationFlag>(), std::logic_error);
}

TEST(GenerationFlag, ExchangesReturnOldValue) {
  GenerationFlag flag;
  GenerationFlag copy = flag;
  EXPECT_FALSE(flag.stop_requested());
  // request_stop returns the previous value: false on the first call, true when already set
  // through the copy. clear likewise returns true and resets it for both.
  EXPECT_FALSE(copy.request_stop());
  EXPECT_TRUE(flag.request_stop());
  EXPECT_TRUE(flag.clear());  // a stop sent while nothing ran is cleared by the next start
  EXPECT_FALSE(copy.stop_requested());
}

}  // namespace
}  // namespace velmora
