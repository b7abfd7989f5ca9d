#include "modules/performance.h"

#include <QFile>

#include <unistd.h>
#include <cmath>

#include "app.h"
#include "platform/display.h"
#include "platform/runtime.h"

namespace varnelle::performance {
using namespace platform;

// What is measured, and why these three: a native app has no script heap or texture
// count to ask for. The frame time comes from the engine's own frame clock, so it is the
// interval the app's timers and tweens see (the manual clock of tests included); the
// memory is the process's resident set, which is what the system judges the app by; and
// the decoded pictures the engine keeps for reuse stand where a game engine's texture
// memory would, being by far the largest thing the app holds on purpose.

Meter::~Meter() {
  if (listener_ && Runtime::exists()) Runtime::instance().removeFrameListener(listener_);
}

QString Meter::line(int fps, qint64 cacheBytes, qint64 residentKb) {
  // Megabytes with two decimals, cut rather than rounded up.
  const double megabytes = std::floor(double(cacheBytes) * 0.0001) * 0.01;
  return QStringLiteral("fps:%1 TM:%2 M:%3")
      .arg(fps, 2, 10, QLatin1Char('0'))
      .arg(megabytes, 5, 'f', 2, QLatin1Char('0'))
      .arg(residentKb, 3, 10, QLatin1Char('0'));
}

qint64 Meter::residentKilobytes() {
  // The second figure of statm is the resident set in pages.
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
  if (fields.size() < 2) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return fields[1].toLongLong() * (page > 0 ? page : 4096) / 1024;
}

void Meter::frame(double now) {
  if (!updating_ || !text) return;
  // The first frame has no interval yet, and two frames at one clock time none at all:
  // the rate stays as it was rather than dividing by nothing.
  if (last_ >= 0 && now > last_) fps_ = int(std::floor(1000.0 / (now - last_)));
  last_ = now;
  text->setText(line(fps_, Image::cacheBytes(), residentKilobytes()));
  text->toFront();
}

void Meter::toggle() {
  // There is no collector to run in C++; the tap only switches the updates.
  updating_ = !updating_;
  // The interval across the pause is no frame's: the next rate is measured afresh.
  last_ = -1;
  if (text) text->setAlpha(updating_ ? 1 : 0.01);
}

Meter* newPerformanceMeter(Group* parent) {
  Runtime& runtime = Runtime::instance();
  if (!parent) parent = runtime.stage();
  auto* meter = new Meter(parent);
  TextOptions o;
  o.text = QStringLiteral("fps:00 TM:00.00 M:000");
  o.font = QStringLiteral("Helvetica");
  o.fontSize = 14;
  o.align = Align::Center;
  meter->text = new Text(parent, o);
  meter->text->name = QStringLiteral("performanceMeter");
  meter->text->setFill(Color(0.5, 0.5, 0.5));
  meter->text->setPosition(app().w, 25);
  meter->text->setHitTestable(true);
  meter->text->addEventListener(QStringLiteral("tap"), [meter](Event&) {
    meter->toggle();
    return true;
  });
  QPointer<Meter> alive(meter);
  meter->listener_ = runtime.addFrameListener([alive](double now) {
    if (alive) alive->frame(now);
  });
  return meter;
}

}  // namespace varnelle::performance
