// Benchmarks of the real window run on a private Xvfb, never on the user's display.
#pragma once

namespace velmora::bench {

// Unless VELMORA_BENCH_XVFB is set: sets it and replaces this process with xvfb-run running this
// binary again, with `argv`'s arguments, on a screen of 1920×1080×24 (the size the window is
// measured at). Returns only when already there; exits with 1 when xvfb-run cannot be started.
// Call from main, after the child modes, before benchmark::Initialize.
void run_on_private_xvfb(int argc, char** argv);

}  // namespace velmora::bench
