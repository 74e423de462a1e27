/*
 * Runs the program and turns any escaping exception into a fatal stop.
 */
#include <exception>

#include "app/run.h"
#include "core/fatal.h"

int main() {
  try {
    return velmora::run();
  } catch (const std::exception& e) {
    velmora::fatal_stop("运行应用失败", e.what());
  } catch (...) {
    velmora::fatal_stop("运行应用失败", "unknown exception");
  }
}
