// The program's entry point behind main.
#pragma once

namespace velmora {

// Starts Velmora: set-up (data root, log, database, shared state), then the desktop window.
// A fatal failure ends the process with exit status 101. Returns the exit status.
int run();

}  // namespace velmora
