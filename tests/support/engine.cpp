/*
 * Forces the manual clock and the hidden window, whatever the caller's options say.
 */
#include "support/engine.h"

namespace testsupport {

platform::Runtime* startEngine(platform::RuntimeOptions options) {
  options.manualClock = true;
  options.showWindow = false;
  return platform::Runtime::create(options);
}

}  // namespace testsupport
