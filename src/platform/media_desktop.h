#pragma once
// Controls of the desktop's sound channels: what they were asked to do.
#include <QString>

#include <vector>

#include "platform/media.h"

namespace platform::media::desktop {

struct Request {
  QString action;  // play, stop, pause, resume
  int channel = 0;
  QString path;     // for play
  double time = 0;  // on the runtime's clock
};

// Everything asked of the channels since the last clear (or reset), in order.
const std::vector<Request>& requests();
void clearRequests();

}  // namespace platform::media::desktop
