#pragma once
// The desktop's sound back end, between the sound channels (media_desktop.cpp) and the
// module that plays through the machine's audio (sound_desktop.cpp). The module is loaded
// at the first sound, so that the audio libraries it brings (Qt Multimedia and its codecs)
// are not loaded at start; both sides are built from the same sources with the same Qt.
#include <QString>

#include <functional>
#include <memory>

namespace platform::media::desktop {

// One channel's player.
class Player {
 public:
  virtual ~Player() = default;
  // Plays the file from its start; ended runs when it ends by itself or cannot be played.
  virtual void play(const QString& file, std::function<void()> ended) = 0;
  virtual void stop() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
};

class Sound {
 public:
  virtual ~Sound() = default;
  virtual bool haveDevice() = 0;  // an audio output to play on
  virtual std::unique_ptr<Player> newPlayer() = 0;
};

}  // namespace platform::media::desktop

// The module's one entry point, looked up by this name.
#define VARNELLE_SOUND_ENTRY "varnelleSound"
extern "C" platform::media::desktop::Sound* varnelleSound();
