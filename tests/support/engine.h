#pragma once
// The engine on its own, for tests of the engine layer: a runtime on the manual clock with
// no window, as the driver starts it under the app.
#include "platform/runtime.h"

namespace testsupport {

// Creates the runtime with these options, its clock manual and its window hidden; end it
// with platform::Runtime::destroy().
platform::Runtime* startEngine(platform::RuntimeOptions options = {});

}  // namespace testsupport
