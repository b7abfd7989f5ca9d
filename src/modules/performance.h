#pragma once
// The frame-rate meter: one text line near the top of the screen with what a C++ app can
// honestly measure of itself each frame. A tap switches its updates off and on.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace platform {
class Group;
class Text;
}  // namespace platform

namespace varnelle::performance {

class Meter : public QObject {
  Q_OBJECT
 public:
  ~Meter() override;
  QPointer<platform::Text> text;
  bool updating() const { return updating_; }
  // One frame at the clock's time `now` (ms): what the frame listener does.
  void frame(double now);
  // What a tap on the line does.
  void toggle();

  // The line's parts: frames a second from one frame's interval (0 while none is known),
  // the picture cache in megabytes, the resident memory in kilobytes.
  static QString line(int fps, qint64 cacheBytes, qint64 residentKb);
  // The resident memory of the process in kilobytes; 0 where it cannot be read.
  static qint64 residentKilobytes();

 private:
  friend Meter* newPerformanceMeter(platform::Group* parent);
  explicit Meter(QObject* parent) : QObject(parent) {}
  int listener_ = 0;
  double last_ = -1;
  int fps_ = 0;
  bool updating_ = true;
};

// Puts the line into the parent (the stage when none) and starts updating it.
Meter* newPerformanceMeter(platform::Group* parent = nullptr);

}  // namespace varnelle::performance
