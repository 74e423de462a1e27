/*
 * Runs a context builder on a dedicated pthread with a larger stack and hands its result back to
 * the calling thread. The Job lives on the caller's stack, run_job fills in its result, and
 * pthread_join makes that write visible before it is read. A failure to start the thread, an error
 * from the builder and an exception from it all end in fatal_stop.
 */
#include "shell/startup.h"

#include <cstring>
#include <exception>
#include <optional>

#include "core/fatal.h"

namespace velmora::shell {
namespace {

struct Job {
  const ContextBuilder* build;
  std::optional<std::expected<AppContext, std::string>> result;
};

void* run_job(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    job->result = (*job->build)();
  } catch (const std::exception& e) {
    job->result = std::unexpected(std::string(e.what()));
  } catch (...) {
    job->result = std::unexpected(std::string("unknown exception"));
  }
  return nullptr;
}

}  // namespace

AppContext build_context_on_thread(const ContextBuilder& build, ThreadCreateFn create_thread) {
  Job job{&build, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  // If setting the stack size fails, no thread is created, and that error code is reported as a
  // failure to create the thread.
  if (rc == 0) rc = create_thread(&thread, &attr, &run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal_stop("unable to create thread with 8MiB stack", std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result)
    fatal_stop("building the application context failed", job.result ? job.result->error() : std::string("no result"));
  return std::move(**job.result);
}

}  // namespace velmora::shell
