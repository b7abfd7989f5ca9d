#pragma once
// The app's text-field factory, which the start routine puts in the platform's place.
#include "platform/native.h"

namespace varnelle {

void installTextFieldFactory();

}  // namespace varnelle
