#include "shell/gtk/start.h"

#include <unistd.h>

#include <cstdio>

#include "shell/startup.h"

namespace velmora::shell::gtk {

void start_application(ShellParts parts, ShellHooks hooks) {
  InvocationKey key = InvocationKey::generate();
  EmbeddedFiles files = generated_embedded_files();
  // The key script differs per process, so its hash is taken now, after the build-time one.
  files.startup_script_hashes.push_back(sha256_source(key_script(key)));
  AppContext context = build_context_on_thread([&files] { return build_generated_context(std::move(files)); });
  Shell::run(std::move(context), std::move(key), std::move(parts), std::move(hooks));
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace velmora::shell::gtk
