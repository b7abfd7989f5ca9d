#pragma once
// Controls of the desktop's log: its lines go to standard error unless a sink takes them.
#include <QString>

#include <functional>

#include "platform/log.h"

namespace platform::log::desktop {

// Takes the lines that would be written (tests capture them); none: standard error again.
void setSink(std::function<void(const QString&)> sink);

}  // namespace platform::log::desktop
