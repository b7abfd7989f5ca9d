// The desktop's sound back end through Qt Multimedia, built as a module of its own (see
// sound_desktop.h): the channels load it at their first sound.
#include "platform/sound_desktop.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace platform::media::desktop {
namespace {

class QtPlayer final : public Player {
 public:
  QtPlayer() { player_.setAudioOutput(&output_); }
  ~QtPlayer() override { QObject::disconnect(ended_); }

  void play(const QString& file, std::function<void()> ended) override {
    QObject::disconnect(ended_);
    ended_ = QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged,
                              [ended = std::move(ended)](QMediaPlayer::MediaStatus s) {
                                if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) ended();
                              });
    player_.setSource(QUrl::fromLocalFile(file));
    player_.play();
  }
  void stop() override { player_.stop(); }
  void pause() override { player_.pause(); }
  void resume() override { player_.play(); }

 private:
  QAudioOutput output_;  // outlives the player that plays on it
  QMediaPlayer player_;
  QMetaObject::Connection ended_;
};

class QtSound final : public Sound {
 public:
  bool haveDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }
  std::unique_ptr<Player> newPlayer() override { return std::make_unique<QtPlayer>(); }
};

}  // namespace
}  // namespace platform::media::desktop

extern "C" Q_DECL_EXPORT platform::media::desktop::Sound* varnelleSound() {
  static platform::media::desktop::QtSound sound;
  return &sound;
}
