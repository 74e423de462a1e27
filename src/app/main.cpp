#include <exception>

#include "app/run.h"
#include "core/fatal.h"

int main() {
  try {
    return velmora::run();
  } catch (const std::exception& e) {
    velmora::fatal_stop("running the application failed", e.what());
  } catch (...) {
    velmora::fatal_stop("running the application failed", "unknown exception");
  }
}
