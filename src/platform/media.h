#pragma once
// Sound playback on numbered channels. Where the machine has no audio device the sound is
// not heard, but every request is kept and completes as if it had played.
#include <QString>

#include <functional>
#include <vector>

#include "platform/storage.h"

namespace platform::media {

struct Request {
  QString action;  // play, stop, pause, resume
  int channel = 0;
  QString path;    // for play
  double time = 0; // on the runtime's clock
};

// Plays a sound file on a channel (1 and up), stopping what the channel played before.
// onComplete runs once when the sound ends by itself (not when it is stopped).
void play(const QString& path, Folder base, int channel, std::function<void()> onComplete = {});
void stop(int channel);  // 0 stops every channel
void pause(int channel);
void resume(int channel);
bool isChannelPlaying(int channel);
bool isChannelPaused(int channel);
// Everything asked of the channels since the last clear, in order.
const std::vector<Request>& requests();
void clearRequests();
// Stops every channel and forgets everything (the app ends).
void reset();

}  // namespace platform::media
