/*
 * Re-executes the benchmark binary under xvfb-run so that window benchmarks draw on a private
 * display.
 */
#include "bench/support/xvfb.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/child_process.h"

namespace velmora::bench {

void run_on_private_xvfb(int argc, char** argv) {
  // The variable marks the re-executed process, so the second run returns here instead of exec'ing
  // again in a loop.
  if (std::getenv("VELMORA_BENCH_XVFB")) return;
  setenv("VELMORA_BENCH_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>(XVFB_RUN), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1920x1080x24")};
  const std::string self = self_path();
  args.push_back(const_cast<char*>(self.c_str()));
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(XVFB_RUN, args.data());
  // execv returns only when it fails.
  std::perror("xvfb-run");
  std::exit(1);
}

}  // namespace velmora::bench
