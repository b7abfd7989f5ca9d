// Sound on the desktop through Qt Multimedia, in a module loaded at the first sound
// (sound_desktop.h). Where the machine has no audio device, or the module cannot be loaded,
// the sound is not heard, but it keeps its channel busy for as long as it would play and
// then completes; every request is kept for whoever asks what was played.
#include "platform/media_desktop.h"

#include <QFile>

#include <map>
#include <memory>

#include "platform/log.h"
#include "platform/module_desktop.h"
#include "platform/runtime.h"
#include "platform/sound_desktop.h"
#include "platform/timer.h"

namespace platform::media {
namespace {

struct Channel {
  std::unique_ptr<desktop::Player> player;
  TimerHandle silentEnd;  // without a device, the sound "ends" after its length
  std::function<void()> onComplete;
  bool playing = false;
  bool paused = false;
  int generation = 0;
};

std::map<int, Channel>& channels() {
  static std::map<int, Channel> c;
  return c;
}
std::vector<desktop::Request>& log() {
  static std::vector<desktop::Request> r;
  return r;
}
double clock() { return Runtime::exists() ? Runtime::instance().now() : 0; }

// The sound module, looked for once until it loads (or until it is looked for elsewhere);
// never unloaded, as players made by it may live until the process ends.
struct Module {
  QString file;  // empty: beside the program, then where it was built
  bool tried = false;
  desktop::Sound* sound = nullptr;
};
Module& module() {
  static Module m;
  return m;
}

desktop::Sound* sound() {
  Module& m = module();
  if (m.sound || m.tried) return m.sound;
  m.tried = true;
  QString why;
  if (auto entry = reinterpret_cast<decltype(&varnelleSound)>(platform::desktop::moduleEntry(
          m.file, VARNELLE_SOUND_MODULE_NAME, VARNELLE_SOUND_MODULE_BUILT, VARNELLE_SOUND_ENTRY, &why)))
    m.sound = entry();
  else
    print(QStringLiteral("sound is off: %1").arg(why));
  return m.sound;
}

bool haveDevice() {
  desktop::Sound* s = sound();
  return s && s->haveDevice();
}

// Length of an MP3 file from its first frame header (constant bit rate), for playing
// without a device: the channel stays busy as long as the sound would be heard.
double soundLengthMs(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = f.read(64 * 1024);
  qsizetype i = 0;
  if (head.startsWith("ID3") && head.size() >= 10)  // skip an ID3v2 tag
    i = 10 + ((head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f));
  static const int kbpsV1L3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kbpsV2L3[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  for (; i + 4 <= head.size(); ++i) {
    const auto b1 = uchar(head[i]), b2 = uchar(head[i + 1]), b3 = uchar(head[i + 2]);
    if (b1 != 0xff || (b2 & 0xe0) != 0xe0 || ((b2 >> 1) & 3) != 1) continue;  // layer III frames only
    const bool mpeg1 = ((b2 >> 3) & 3) == 3;
    const int kbps = (mpeg1 ? kbpsV1L3 : kbpsV2L3)[b3 >> 4];
    if (kbps == 0) continue;
    return double(f.size() - i) * 8.0 / kbps;
  }
  return 1000;
}

void record(const QString& action, int channel, const QString& path = QString()) {
  log().push_back({action, channel, path, clock()});
}

void finished(int channel, int generation) {
  auto it = channels().find(channel);
  if (it == channels().end() || it->second.generation != generation || !it->second.playing) return;
  it->second.playing = false;
  it->second.paused = false;
  auto done = std::move(it->second.onComplete);
  it->second.onComplete = nullptr;
  if (done) done();
}

void halt(Channel& ch) {
  ++ch.generation;
  ch.playing = false;
  ch.paused = false;
  ch.onComplete = nullptr;
  timer::cancel(ch.silentEnd);
  if (ch.player) ch.player->stop();
}
}  // namespace

void play(const QString& path, Folder base, int channel, std::function<void()> onComplete) {
  Channel& ch = channels()[channel];
  halt(ch);
  const QString full = storage::pathForFile(path, base);
  record(QStringLiteral("play"), channel, path);
  if (!storage::isReadable(full)) {
    print(QStringLiteral("sound not found: %1").arg(path));
    return;
  }
  ch.playing = true;
  ch.onComplete = std::move(onComplete);
  const int generation = ch.generation;
  if (!haveDevice()) {
    // Nothing to hear: the sound ends when it would have ended.
    ch.silentEnd = timer::after(soundLengthMs(full), [channel, generation] { finished(channel, generation); });
    return;
  }
  if (!ch.player) ch.player = sound()->newPlayer();
  ch.player->play(full, [channel, generation] { finished(channel, generation); });
}

void stop(int channel) {
  record(QStringLiteral("stop"), channel);
  if (channel == 0) {
    for (auto& [n, ch] : channels()) halt(ch);
    return;
  }
  auto it = channels().find(channel);
  if (it != channels().end()) halt(it->second);
}

void pause(int channel) {
  record(QStringLiteral("pause"), channel);
  auto it = channels().find(channel);
  if (it == channels().end() || !it->second.playing) return;
  it->second.paused = true;
  if (it->second.player) it->second.player->pause();
  timer::pause(it->second.silentEnd);
}

void resume(int channel) {
  record(QStringLiteral("resume"), channel);
  auto it = channels().find(channel);
  if (it == channels().end() || !it->second.paused) return;
  it->second.paused = false;
  if (it->second.player) it->second.player->resume();
  timer::resume(it->second.silentEnd);
}

bool isChannelPlaying(int channel) {
  auto it = channels().find(channel);
  return it != channels().end() && it->second.playing && !it->second.paused;
}

bool isChannelPaused(int channel) {
  auto it = channels().find(channel);
  return it != channels().end() && it->second.paused;
}

void reset() {
  for (auto& [n, ch] : channels()) halt(ch);
  channels().clear();
  log().clear();
}

namespace desktop {
const std::vector<Request>& requests() { return log(); }
void clearRequests() { log().clear(); }
bool soundModuleLoaded() { return module().sound != nullptr; }
void setSoundModuleFile(const QString& file) {
  module().file = file;
  module().tried = false;
}
}  // namespace desktop

}  // namespace platform::media
