#pragma once
// Controls of the desktop's native services.
#include <QString>

#include "platform/native.h"

namespace platform::native::desktop {

// The last URL handed to openURL; a desktop only logs it.
QString lastOpenedURL();

}  // namespace platform::native::desktop
