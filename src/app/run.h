// The program's entry point behind main.
#pragma once

namespace velmora {

// Starts Velmora: the application context, the desktop window, then set-up (data root, log,
// database, shared state). Does not return: the process exits 0 when the window closes, and a
// fatal failure ends it with exit status 101.
int run();

}  // namespace velmora
