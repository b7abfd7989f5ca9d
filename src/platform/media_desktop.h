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

// The module that plays through the machine's audio is loaded at the first sound, not at start.
bool soundModuleLoaded();
// Where the module is looked for at the next sound while it is not loaded (empty: beside the
// program, then where it was built).
void setSoundModuleFile(const QString& file);

}  // namespace platform::media::desktop
