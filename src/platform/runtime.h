#pragma once
// The application object: the content area, the one clock and the stage.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/values.h"

class QApplication;
class QGraphicsScene;
class QGraphicsView;
class QPainter;
class QTimer;

namespace platform {

class DisplayObject;
struct Color;
class Group;
struct Event;

struct RuntimeOptions {
  QString model = QStringLiteral("Android");
  bool simulator = true;
  QSize screenPixels{720, 1280};
  double contentWidth = 320;                              // the content height follows the screen's aspect ratio
  std::vector<std::pair<QString, double>> imageSuffixes;  // ("@2x", 1.5), ("@4x", 3)
  bool manualClock = false;                               // tests step the clock with advance()
  bool showWindow = true;
  QString windowTitle;  // the app's name, from its configuration
  // The window opens at showFirstFrame() rather than at once, so that its first frame is
  // the screen the app starts on and not whatever the start has built so far.
  bool holdFirstFrame = false;
  double fps = 60;
};

// Application, key and window events.
struct SystemEvent {
  QString type;  // applicationStart, applicationSuspend, applicationResume, applicationOpen, applicationExit
};
struct KeyEvent {
  QString keyName;  // back, volumeUp, volumeDown
  QString phase;    // down, up
};

class Runtime : public QObject {
  Q_OBJECT
 public:
  static Runtime* create(const RuntimeOptions& options);
  static void destroy();
  static Runtime& instance();
  static bool exists();
  ~Runtime() override;

  const RuntimeOptions& options() const { return options_; }

  // Content area in content units, and the pixels per unit of the letterboxed screen.
  double contentWidth() const { return width_; }
  double contentHeight() const { return height_; }
  double pixelsPerUnit() const { return scale_; }
  QString imageSuffix() const;  // variant suffix for the current scale, "" for the base picture
  double imageSuffixScale() const;

  // The clock, in milliseconds since the runtime was created.
  double now() const { return now_; }
  // Manual clock only: steps whole frames (the last one partial) and runs their work.
  void advance(double ms);
  using FrameListener = std::function<void(double now)>;
  int addFrameListener(FrameListener fn);
  void removeFrameListener(int id);

  QGraphicsScene* scene() const { return scene_; }
  QGraphicsView* view() const { return view_; }
  Group* stage() const { return stage_; }

  // Touches in content coordinates; the window's mouse and tests both come through here.
  void touch(TouchPhase phase, double x, double y, int id = 0);
  void setFocus(DisplayObject* object, int id = 0);
  DisplayObject* focus(int id = 0) const;
  // Multitouch: while an object holds the focus of all touches, every touch (those that
  // begin later included) goes to it; nullptr gives the touches back to hit testing.
  void setFocusForAll(DisplayObject* object);
  DisplayObject* focusForAll() const;
  // Whether the screen passes on more than one touch at a time. On a desktop the mouse
  // makes one; a wheel turned with Ctrl held pinches two touches about the pointer (a
  // zoom).
  void setMultitouch(bool on) { multitouch_ = on; }
  bool multitouch() const { return multitouch_; }

  // Keys: listeners in order; the first that returns true handles the event.
  using KeyListener = std::function<bool(const KeyEvent&)>;
  int addKeyListener(KeyListener fn);
  void removeKeyListener(int id);
  bool dispatchKey(const KeyEvent& e);

  using SystemListener = std::function<void(const SystemEvent&)>;
  int addSystemListener(SystemListener fn);
  void removeSystemListener(int id);
  void dispatchSystem(const QString& type);

  // Opens the window that holdFirstFrame kept closed (once; nothing when there is none).
  void showFirstFrame();
  bool firstFrameShown() const { return firstFrameShown_; }
  // Calls fn once the first frame has been drawn, right after its drawing; at once when it
  // has been, or when the first frame is shown with no window to draw it in. What a start
  // builds that its first frame does not show waits so, rather than delaying that frame.
  void afterFirstFrame(std::function<void()> fn);
  bool firstFrameDrawn() const { return firstFrameDrawn_; }

  // Renders the whole stage, text fields included, at device resolution. At the screen's
  // own size it draws into one buffer kept from frame to frame (a frame the caller still
  // holds is left as it was).
  QImage renderScreen(QSize pixels = QSize()) const;
  // Renders a region of the content area (content units) at device resolution.
  QImage renderRegion(const QRectF& contentRect) const;
  // Saves that rendering as a PNG file, written atomically; false when it cannot be written.
  bool captureRegionToFile(const QRectF& contentRect, const QString& path) const;

  // The colour behind everything drawn on the stage (black unless set).
  void setBackgroundColor(const Color& color);

  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  bool statusBarHidden() const { return statusBarHidden_; }

  // Ends the app through its normal exit: the exit event, then the event loop quits.
  void exitApp();
  bool exiting() const { return exiting_; }

  // Calls fn on the next frame.
  void callLater(std::function<void()> fn);
  // Calls fn at the end of a later frame than this one, one such call a frame in the order
  // given, and none before the first frame has been drawn: work that is not needed yet fills
  // the room frames leave rather than lengthening the one in hand.
  void callWhenIdle(std::function<void()> fn);
  int idleCallsWaiting() const { return int(idle_.size()); }

 signals:
  void frame(double now);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit Runtime(const RuntimeOptions& options);
  void tick();
  void heldFrame();
  void firstFrameDrawnNow();  // runs what waits for the first frame, once
  void layoutView();
  std::vector<DisplayObject*> hitChain(double x, double y) const;
  // The content rectangle r of the stage, text fields included, into target (pixels).
  void drawStage(QPainter& p, const QRectF& r, const QRectF& target) const;
  bool deliver(DisplayObject* target, Event& e);

  RuntimeOptions options_;
  double width_ = 320, height_ = 480, scale_ = 1;
  double now_ = 0;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsView* view_ = nullptr;
  Group* stage_ = nullptr;
  QTimer* frameTimer_ = nullptr;
  qint64 startedAt_ = 0;
  int nextId_ = 1;
  std::map<int, FrameListener> frameListeners_;
  std::map<int, KeyListener> keyListeners_;
  std::map<int, SystemListener> systemListeners_;
  std::vector<std::function<void()>> later_;
  std::deque<std::pair<quint64, std::function<void()>>> idle_;  // with the frame each came in
  quint64 frames_ = 0;
  struct TouchState {
    QPointer<DisplayObject> focus;
    double xStart = 0, yStart = 0, startTime = 0;
    bool moved = false;
  };
  std::map<int, TouchState> touches_;
  QPointer<QObject> allFocus_;  // a DisplayObject
  bool multitouch_ = false;
  void wheelGesture(QPointF at, double steps);
  bool statusBarHidden_ = false;
  bool firstFrameShown_ = false;
  bool firstFrameDrawn_ = false;
  bool firstFrameDrawing_ = false;  // its paint has begun
  std::vector<std::function<void()>> afterFirstFrame_;
  mutable QImage frame_;
  bool exiting_ = false;
  bool mouseDown_ = false;
};

}  // namespace platform
