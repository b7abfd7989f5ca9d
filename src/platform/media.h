#pragma once
// Sound playback on numbered channels.
#include <QString>

#include <functional>

#include "platform/storage.h"

namespace platform::media {

// Plays a sound file on a channel (1 and up), stopping what the channel played before.
// onComplete runs once when the sound ends by itself (not when it is stopped).
void play(const QString& path, Folder base, int channel, std::function<void()> onComplete = {});
void stop(int channel);  // 0 stops every channel
void pause(int channel);
void resume(int channel);
bool isChannelPlaying(int channel);
bool isChannelPaused(int channel);
// Stops every channel and forgets everything (the app ends).
void reset();

}  // namespace platform::media
