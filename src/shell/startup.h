// Start-up steps that need no display: the context thread and the fatal stops.
#pragma once

#include <pthread.h>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "shell/context.h"

namespace velmora::shell {

inline constexpr size_t kContextThreadStack = 8 * 1024 * 1024;

using ThreadCreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using ContextBuilder = std::function<std::expected<AppContext, std::string>()>;

// Runs `build` on a new thread with an 8 MiB stack and joins it. An exception thrown by `build`
// counts as a failed build with the exception's text.
//   thread not created: `unable to create thread with 8MiB stack: "{strerror}"`, exit 101;
//   build failed: `building the application context failed: "{cause}"`, exit 101.
AppContext build_context_on_thread(const ContextBuilder& build, ThreadCreateFn create_thread = &pthread_create);

}  // namespace velmora::shell
