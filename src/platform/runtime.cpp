#include "platform/runtime.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <utility>

#include <malloc.h>

#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/marks.h"
#include "platform/media.h"
#include "platform/native.h"
#include "platform/push.h"
#include "platform/social.h"
#include "platform/storage.h"
#include "platform/timer.h"
#include "platform/transition.h"

namespace platform {
namespace {
Runtime* g_runtime = nullptr;
QElapsedTimer g_wall;
constexpr double kTapSlop = 10;  // content units a touch may move and still be a tap
// How long what waits for the first frame waits at most, should the window not be drawn.
constexpr int kFirstFrameAtLatestMs = 500;

class StageView : public QGraphicsView {
 public:
  using QGraphicsView::QGraphicsView;
  // Cleared by the runtime's destructor before the view is deleted, so events sent during teardown
  // find null and get the plain view behaviour.
  Runtime* runtime = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Closing the window ends the app through its normal exit.
    if (runtime && !runtime->exiting()) {
      e->ignore();
      runtime->exitApp();
      return;
    }
    e->accept();
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange && runtime) {
      const auto* ws = static_cast<QWindowStateChangeEvent*>(e);
      const bool wasMin = ws->oldState() & Qt::WindowMinimized;
      const bool isMin = windowState() & Qt::WindowMinimized;
      if (!wasMin && isMin) runtime->dispatchSystem(QStringLiteral("applicationSuspend"));
      if (wasMin && !isMin) runtime->dispatchSystem(QStringLiteral("applicationResume"));
    }
    QGraphicsView::changeEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QGraphicsView::resizeEvent(e);
    fitStage();
  }

 public:
  // The content area as large as the viewport lets it be, its aspect ratio kept. Not
  // fitInView, which keeps a margin of two pixels: the stage would be drawn a little smaller
  // than the screen's scale, and the native fields, which follow the view, with it.
  void fitStage() {
    const QRectF scene = sceneRect();
    const QSize port = viewport()->size();
    if (scene.isEmpty() || port.isEmpty()) return;
    const double k = std::min(port.width() / scene.width(), port.height() / scene.height());
    setTransform(QTransform::fromScale(k, k));
    centerOn(scene.center());
  }
};
}  // namespace

// Replaces a runtime that is already there, so pointers to the old one or its stage are dead
// afterwards. The result stays owned here and is freed by destroy(). While the constructor runs,
// exists() is still false and instance() cannot be used.
Runtime* Runtime::create(const RuntimeOptions& options) {
  destroy();
  g_runtime = new Runtime(options);
  return g_runtime;
}

void Runtime::destroy() {
  // What runs on the runtime goes while it still stands: the screens see their destroy
  // event with the stage in place.
  if (g_runtime) {
    composer::reset();
    media::reset();
    push::reset();
    social::reset();
    native::setTextFieldFactory(nullptr);
  }
  // The pointer is cleared only after the delete, so code reached from the destructor can still
  // call instance().
  delete g_runtime;
  g_runtime = nullptr;
}

Runtime& Runtime::instance() {
  // The check is compiled out of release builds, so callers that may run without a runtime ask
  // exists() first.
  Q_ASSERT(g_runtime);
  return *g_runtime;
}

bool Runtime::exists() { return g_runtime != nullptr; }

Runtime::Runtime(const RuntimeOptions& options) : options_(options) {
  if (!g_wall.isValid()) g_wall.start();
#ifdef __GLIBC__
  // Decoded pictures are large and come and go with the screens. From this size on a block
  // is mapped on its own and goes back to the system when freed; glibc would otherwise
  // raise the limit after the first such free and keep the later pictures in its heaps,
  // where what a left screen freed stays resident.
  static const bool mapped = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
  (void)mapped;
#endif
  startedAt_ = g_wall.elapsed();
  const QSize px = options_.screenPixels.isValid() ? options_.screenPixels : QSize(720, 1280);
  width_ = options_.contentWidth;
  height_ = width_ * double(px.height()) / double(px.width());
  // Letterbox: the content area keeps its aspect ratio and is centred on the screen.
  scale_ = std::min(px.width() / width_, px.height() / height_);

  scene_ = new QGraphicsScene(0, 0, width_, height_);
  scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
  scene_->setBackgroundBrush(Qt::black);
  stage_ = new Group(nullptr);
  stage_->name = QStringLiteral("stage");
  scene_->addItem(stage_);

  auto* view = new StageView(scene_);
  view->runtime = this;
  view_ = view;
  view_->setWindowTitle(options_.windowTitle);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  view_->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  view_->setAlignment(Qt::AlignCenter);
  view_->setBackgroundBrush(Qt::black);
  // Desktop windows are shown at half the device's pixels when the device is large.
  QSize windowSize = px;
  if (options_.showWindow && windowSize.height() > 900) windowSize /= 2;
  view_->resize(windowSize);
  view->fitStage();
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  view_->setFocusPolicy(Qt::StrongFocus);
  if (!options_.holdFirstFrame) showFirstFrame();

  if (!options_.manualClock) {
    frameTimer_ = new QTimer(this);
    frameTimer_->setTimerType(Qt::PreciseTimer);
    frameTimer_->setInterval(int(std::floor(1000.0 / options_.fps)));
    connect(frameTimer_, &QTimer::timeout, this, [this] {
      now_ = double(g_wall.elapsed() - startedAt_);
      tick();
    });
    frameTimer_->start();
    if (options_.holdFirstFrame) QTimer::singleShot(0, this, [this] { heldFrame(); });
  }
}

Runtime::~Runtime() {
  timer::cancelAll();
  transition::cancelAll();
  frameListeners_.clear();
  afterFirstFrame_.clear();
  keyListeners_.clear();
  systemListeners_.clear();
  touches_.clear();
  if (view_) {
    view_->viewport()->removeEventFilter(this);
    view_->removeEventFilter(this);
    static_cast<StageView*>(view_)->runtime = nullptr;
  }
  delete view_;
  delete scene_;  // deletes the stage and every display object on it
  Image::clearCache();
}

// Picks the highest threshold that the scale reaches, whatever the order of the list. At scale
// 2.25 with ("@2x", 1.5) and ("@4x", 3) the result is "@2x"; at scale 1 it is empty.
QString Runtime::imageSuffix() const {
  QString best;
  double bestScale = 0;
  for (const auto& [suffix, threshold] : options_.imageSuffixes)
    if (scale_ >= threshold && threshold > bestScale) {
      best = suffix;
      bestScale = threshold;
    }
  return best;
}

// Returns the threshold of the chosen variant, not the number in its suffix: 1.5 for "@2x" in the
// example from the options. It starts from 1 and so is never lower.
double Runtime::imageSuffixScale() const {
  double bestScale = 1;
  for (const auto& [suffix, threshold] : options_.imageSuffixes)
    if (scale_ >= threshold && threshold > bestScale) bestScale = threshold;
  return bestScale;
}

void Runtime::advance(double ms) {
  const double frameMs = 1000.0 / options_.fps;
  double left = ms;
  // At 60 frames a second, advance(40) makes three ticks, of 16.67, 16.67 and 6.67 ms. The loop
  // tests at its end, so advance(0) still runs one tick with the clock unmoved; the small
  // tolerance keeps a rounding remainder from adding a frame.
  do {
    const double step = std::min(frameMs, left);
    now_ += step;
    left -= step;
    tick();
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out deleteLater() requests made outside a running event
    // loop, so they are flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (left > 1e-9);
}

void Runtime::tick() {
  ++frames_;
  if (!later_.empty()) {
    auto calls = std::move(later_);
    later_.clear();
    for (auto& fn : calls) fn();
  }
  timer::runDue(now_);
  transition::step(now_);
  const auto listeners = frameListeners_;
  for (const auto& [id, fn] : listeners)
    if (frameListeners_.count(id)) fn(now_);
  emit frame(now_);
  // Work that is not needed yet waits for the first frame too, which it would delay.
  if (firstFrameDrawn_ && !idle_.empty() && idle_.front().first < frames_) {
    auto fn = std::move(idle_.front().second);
    idle_.pop_front();
    fn();
  }
}

// Until the first frame is shown nothing on the screen sets the pace: a frame with work due
// (a screen change that ends on the next frame, a call for the next frame) comes as soon as
// the event loop is free, not an interval later. The start's screen changes would otherwise
// each wait for the frame timer before the window could open.
void Runtime::heldFrame() {
  if (firstFrameShown_ || exiting_) return;
  now_ = double(g_wall.elapsed() - startedAt_);
  tick();
  if (!firstFrameShown_ && !exiting_ && (!later_.empty() || timer::nextDue() <= now_))
    QTimer::singleShot(0, this, [this] { heldFrame(); });
}

void Runtime::callLater(std::function<void()> fn) { later_.push_back(std::move(fn)); }

void Runtime::callWhenIdle(std::function<void()> fn) { idle_.emplace_back(frames_, std::move(fn)); }

int Runtime::addFrameListener(FrameListener fn) {
  // The three kinds of listener share this counter, so an id is not used twice. As ids rise and
  // the map is sorted, listeners run in the order they were added.
  const int id = nextId_++;
  frameListeners_[id] = std::move(fn);
  return id;
}

void Runtime::removeFrameListener(int id) { frameListeners_.erase(id); }

// --- touches -----------------------------------------------------------------

namespace {
// Objects under the point from the top down. A hidden or fully transparent object takes
// no touch unless it is hit-testable; a hidden group hides its children from touches too.
void collectHits(DisplayObject* obj, const QPointF& scenePt, std::vector<DisplayObject*>& out) {
  if (obj->removed()) return;
  const bool shown = obj->isVisible() && obj->opacity() > 0;
  if (!shown && !obj->hitTestable()) return;
  if (obj->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
    if (!obj->contains(obj->mapFromScene(scenePt))) return;
  }
  const auto kids = obj->childItems();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (auto* d = dynamic_cast<DisplayObject*>(*it)) collectHits(d, scenePt, out);
  if (!(obj->flags() & QGraphicsItem::ItemHasNoContents) && obj->contains(obj->mapFromScene(scenePt)))
    out.push_back(obj);
}
}  // namespace

// If group G holds A with B above it and both are hit, the leaves are B, A and the chain becomes
// B, A, G: G is held back at B because A is still to come.
std::vector<DisplayObject*> Runtime::hitChain(double x, double y) const {
  // Hit objects from the top down; a group follows the last of its hit children.
  std::vector<DisplayObject*> leaves;
  collectHits(stage_, QPointF(x, y), leaves);
  std::vector<DisplayObject*> chain;
  auto contains = [&](DisplayObject* d) { return std::find(chain.begin(), chain.end(), d) != chain.end(); };
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (!contains(leaves[i])) chain.push_back(leaves[i]);
    for (QGraphicsItem* a = leaves[i]->parentItem(); a; a = a->parentItem()) {
      auto* g = dynamic_cast<DisplayObject*>(a);
      if (!g || contains(g)) continue;
      bool laterChild = false;
      for (size_t j = i + 1; j < leaves.size() && !laterChild; ++j) laterChild = g->isAncestorOf(leaves[j]);
      // Any group further out also contains that later leaf, so it has to wait too and the climb
      // can stop.
      if (laterChild) break;
      chain.push_back(g);
    }
  }
  return chain;
}

bool Runtime::deliver(DisplayObject* target, Event& e) {
  e.target = target;
  return target->dispatchEvent(e);
}

void Runtime::touch(TouchPhase phase, double x, double y, int id) {
  // Creates the state for an unknown id. References into a std::map survive insertions, so st
  // stays good when a listener starts a touch with another id.
  TouchState& st = touches_[id];
  if (phase == TouchPhase::Began) {
    st.xStart = x;
    st.yStart = y;
    st.startTime = now_;
    st.moved = false;
  } else if (std::hypot(x - st.xStart, y - st.yStart) > kTapSlop) {
    // Once set it stays set until a new Began: a touch that strays 11 units and returns is no tap,
    // while exactly 10 units still is one.
    st.moved = true;
  }
  Event e;
  e.name = QStringLiteral("touch");
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.xStart = st.xStart;
  e.yStart = st.yStart;
  e.id = id;
  e.time = now_;
  const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  // The focus of this id wins over the focus for all, and hit testing comes last. A focused touch
  // does not fall through to the objects under it, even when its receiver leaves it unhandled.
  if (st.focus) {
    QPointer<DisplayObject> f = st.focus;
    deliver(f, e);
  } else if (DisplayObject* all = focusForAll(); all && !all->removed()) {
    QPointer<DisplayObject> f = all;
    deliver(f, e);
  } else {
    // Listeners may delete objects further down the chain; the guarded pointers then turn null and
    // are skipped.
    QList<QPointer<DisplayObject>> chain;
    for (DisplayObject* d : hitChain(x, y)) chain << d;
    for (const auto& d : chain) {
      if (!d || d->removed()) continue;
      if (d->hasListener(e.name) && deliver(d, e)) break;
    }
  }
  // The tap follows the Ended event and is hit tested afresh, since listeners may have changed the
  // stage. It ignores focus, and a cancelled touch gives none.
  if (phase == TouchPhase::Ended && !st.moved && !touches_[id].moved) {
    Event tap;
    tap.name = QStringLiteral("tap");
    tap.numTaps = 1;
    tap.x = x;
    tap.y = y;
    tap.id = id;
    tap.time = now_;
    QList<QPointer<DisplayObject>> chain;
    for (DisplayObject* d : hitChain(x, y)) chain << d;
    for (const auto& d : chain) {
      if (!d || d->removed()) continue;
      if (d->hasListener(tap.name) && deliver(d, tap)) break;
    }
  }
  // Erasing the state also drops the focus set for this id, so the next touch starts without one.
  if (ending) touches_.erase(id);
}

// Two touches of their own ids, 40 units either side of the pointer: per wheel step the
// second moves away from the first (or towards it) by a tenth of their distance.
void Runtime::wheelGesture(QPointF at, double steps) {
  constexpr int first = 1001, second = 1002;
  constexpr double reach = 40;
  touch(TouchPhase::Began, at.x() - reach, at.y(), first);
  touch(TouchPhase::Began, at.x() + reach, at.y(), second);
  const QPointF from(at.x() - reach, at.y());
  const QPointF to = from + QPointF(2 * reach * std::max(0.1, 1 + 0.1 * steps), 0);
  touch(TouchPhase::Moved, to.x(), to.y(), second);
  touch(TouchPhase::Ended, to.x(), to.y(), second);
  touch(TouchPhase::Ended, at.x() - reach, at.y(), first);
}

// Held weakly: when the object is deleted, focusForAll() gives null and touches return to hit
// testing.
void Runtime::setFocusForAll(DisplayObject* object) { allFocus_ = object; }
DisplayObject* Runtime::focusForAll() const { return qobject_cast<DisplayObject*>(allFocus_.data()); }

// Setting a focus creates the touch state if needed, and Began does not clear it. Clearing leaves
// unknown ids alone, so no empty state is left behind.
void Runtime::setFocus(DisplayObject* object, int id) {
  if (object)
    touches_[id].focus = object;
  else if (touches_.count(id))
    touches_[id].focus = nullptr;
}

DisplayObject* Runtime::focus(int id) const {
  // Looked up with find() so that asking about an id does not create a state for it.
  auto it = touches_.find(id);
  return it == touches_.end() ? nullptr : it->second.focus.data();
}

// --- keys and application events ------------------------------------------------

int Runtime::addKeyListener(KeyListener fn) {
  const int id = nextId_++;
  keyListeners_[id] = std::move(fn);
  return id;
}

void Runtime::removeKeyListener(int id) { keyListeners_.erase(id); }

bool Runtime::dispatchKey(const KeyEvent& e) {
  // A copy, as in tick(), lets a listener remove itself or others while the key is being handled.
  const auto listeners = keyListeners_;
  for (const auto& [id, fn] : listeners)
    if (keyListeners_.count(id) && fn(e)) return true;
  // Nothing handled it: a desktop has no default action for these keys.
  return false;
}

int Runtime::addSystemListener(SystemListener fn) {
  const int id = nextId_++;
  systemListeners_[id] = std::move(fn);
  return id;
}

void Runtime::removeSystemListener(int id) { systemListeners_.erase(id); }

void Runtime::dispatchSystem(const QString& type) {
  const SystemEvent e{type};
  const auto listeners = systemListeners_;
  for (const auto& [id, fn] : listeners)
    if (systemListeners_.count(id)) fn(e);
}

void Runtime::exitApp() {
  if (exiting_) return;
  // Set before the event goes out, so a listener that calls exitApp() again cannot cause a second
  // exit event.
  exiting_ = true;
  dispatchSystem(QStringLiteral("applicationExit"));
  // There is no timer under a manual clock.
  if (frameTimer_) frameTimer_->stop();
  // exit() leaves the event loop without asking the windows first.
  QCoreApplication::exit(0);
}

// --- drawing -------------------------------------------------------------------

void Runtime::showFirstFrame() {
  if (firstFrameShown_) return;
  firstFrameShown_ = true;
  if (!options_.showWindow) {
    firstFrameDrawnNow();
    return;
  }
  view_->show();
  marks::reach("window");
  // A window that is never drawn (opened minimised) still gets what waits for its frame.
  QTimer::singleShot(kFirstFrameAtLatestMs, this, [this] { firstFrameDrawnNow(); });
}

void Runtime::afterFirstFrame(std::function<void()> fn) {
  if (firstFrameDrawn_)
    fn();
  else
    afterFirstFrame_.push_back(std::move(fn));
}

void Runtime::firstFrameDrawnNow() {
  if (firstFrameDrawn_) return;
  firstFrameDrawn_ = true;
  // In the order asked; a call may ask for more, which then runs at once.
  for (auto& fn : std::exchange(afterFirstFrame_, {})) fn();
}

QImage Runtime::renderScreen(QSize pixels) const {
  if (!pixels.isValid()) pixels = options_.screenPixels;
  const QSize own(std::max(1, int(std::lround(width_ * scale_))), std::max(1, int(std::lround(height_ * scale_))));
  if (pixels != own)
    return renderRegion(QRectF(0, 0, width_, height_)).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (frame_.size() != own || !frame_.isDetached()) {
    // A new buffer, or the last frame is still held elsewhere: start a buffer of our own.
    frame_ = QImage(own, QImage::Format_ARGB32_Premultiplied);
    frame_.fill(Qt::black);
  }
  {
    // The scene's black background covers the whole buffer: no clearing first.
    QPainter p(&frame_);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    drawStage(p, QRectF(0, 0, width_, height_), QRectF(frame_.rect()));
  }
  return frame_;
}

QImage Runtime::renderRegion(const QRectF& contentRect) const {
  const QRectF r = contentRect.intersected(QRectF(0, 0, width_, height_));
  QImage img(
      QSize(std::max(1, int(std::lround(r.width() * scale_))), std::max(1, int(std::lround(r.height() * scale_)))),
      QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  drawStage(p, r, QRectF(img.rect()));
  return img;
}

void Runtime::setBackgroundColor(const Color& color) {
  // Both brushes are needed: the view paints its own in the window, while images rendered from the
  // scene use the scene's.
  scene_->setBackgroundBrush(color.toQColor());
  view_->setBackgroundBrush(color.toQColor());
}

void Runtime::drawStage(QPainter& p, const QRectF& r, const QRectF& target) const {
  scene_->render(&p, target, r, Qt::IgnoreAspectRatio);
  // Native fields stand above the scene; draw them where they are.
  const auto fields = view_->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : fields) {
    if (!w->isVisible() && !w->property("platformShown").toBool()) continue;
    if (!w->property("platformShown").toBool()) continue;
    const QRectF cr = w->property("contentRect").toRectF();
    if (!cr.intersects(r)) continue;
    // Painted at the picture's own scale, not grabbed at the view's and stretched: the view
    // of a shown window is smaller than the screen, and a stretched field's text is blurred.
    const QRectF to((cr.x() - r.x()) * scale_, (cr.y() - r.y()) * scale_, cr.width() * scale_, cr.height() * scale_);
    const double k = w->width() > 0 ? to.width() / w->width() : 1;
    p.save();
    p.translate(to.topLeft());
    p.scale(k, w->height() > 0 ? to.height() / w->height() : 1);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.restore();
  }
}

bool Runtime::captureRegionToFile(const QRectF& contentRect, const QString& path) const {
  // Encoded in memory first, so a failed encoding returns before the file at path is touched.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!renderRegion(contentRect).save(&buffer, "PNG")) return false;
  return storage::writeFileAtomically(path, png);
}

bool Runtime::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    switch (event->type()) {
      case QEvent::Paint:
        // The frame is drawn once this event has been handled: what waits for it follows then.
        if (firstFrameShown_ && !firstFrameDrawn_ && !firstFrameDrawing_) {
          firstFrameDrawing_ = true;
          QTimer::singleShot(0, this, [this] { firstFrameDrawnNow(); });
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF sp = view_->mapToScene(me->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
          mouseDown_ = true;
          touch(TouchPhase::Began, sp.x(), sp.y());
        } else if (event->type() == QEvent::MouseMove) {
          if (mouseDown_) touch(TouchPhase::Moved, sp.x(), sp.y());
        } else {
          mouseDown_ = false;
          touch(TouchPhase::Ended, sp.x(), sp.y());
        }
        return true;
      }
      case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const bool pinch = we->modifiers() & Qt::ControlModifier;
        const QPoint delta = we->angleDelta();
        const double steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
        if (multitouch_ && pinch && steps != 0 && !mouseDown_)
          wheelGesture(view_->mapToScene(we->position().toPoint()), steps);
        return true;
      }
      default:
        break;
    }
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(event);
    QString name;
    if (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_Back) name = QStringLiteral("back");
    if (ke->key() == Qt::Key_VolumeUp) name = QStringLiteral("volumeUp");
    if (ke->key() == Qt::Key_VolumeDown) name = QStringLiteral("volumeDown");
    if (!name.isEmpty() && !ke->isAutoRepeat()) {
      dispatchKey({name, event->type() == QEvent::KeyPress ? QStringLiteral("down") : QStringLiteral("up")});
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
