#include "platform/display.h"

#include <QBuffer>
#include <QCache>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStyleOptionGraphicsItem>

#include <QCoreApplication>
#include <QImageReader>
#include <QPaintEngine>
#include <QPointer>
#include <QTextLayout>
#include <QTextOption>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/fontFaces.h"
#include "platform/log.h"
#include "platform/marks.h"
#include "platform/runtime.h"

namespace platform {

QBrush Paint::brush(const QRectF& r) const {
  if (kind == Kind::Solid) return QBrush(color.toQColor());
  if (kind == Kind::Gradient) {
    QPointF a = r.topLeft(), b = r.bottomLeft();
    if (direction == Direction::Up) std::swap(a, b);
    if (direction == Direction::Right) {
      a = r.topLeft();
      b = r.topRight();
    }
    if (direction == Direction::Left) {
      a = r.topRight();
      b = r.topLeft();
    }
    QLinearGradient g(a, b);
    g.setColorAt(0, color.toQColor());
    g.setColorAt(1, color2.toQColor());
    return QBrush(g);
  }
  return Qt::NoBrush;
}

// ---------------------------------------------------------------------------

DisplayObject::DisplayObject(Group* parent) : QGraphicsObject(parent) { fill_ = Paint::solid(Color(1, 1, 1)); }

DisplayObject::~DisplayObject() = default;

void DisplayObject::setAnchor(double ax, double ay) {
  prepareGeometryChange();
  anchorX_ = ax;
  anchorY_ = ay;
  update();
}

void DisplayObject::setScales(double xs, double ys) {
  xScale_ = xs;
  yScale_ = ys;
  setTransform(QTransform::fromScale(xs, ys));
}

void DisplayObject::setSize(double w, double h) {
  prepareGeometryChange();
  width_ = w;
  height_ = h;
  update();
}

QRectF DisplayObject::contentBounds() const {
  if (const auto* g = qobject_cast<const Group*>(this)) {
    QRectF r;
    for (DisplayObject* c : g->children())
      if (c->isVisible()) r = r.united(c->contentBounds());
    return r;
  }
  return sceneTransform().mapRect(localRect());
}

void DisplayObject::setFill(const Paint& p) {
  fill_ = p;
  update();
}

void DisplayObject::setStroke(const Paint& p, double width) {
  prepareGeometryChange();
  stroke_ = p;
  strokeWidth_ = width;
  update();
}

int DisplayObject::addEventListener(const QString& n, Listener fn) {
  const int id = nextListenerId_++;
  listeners_[n].push_back({id, std::move(fn)});
  return id;
}

void DisplayObject::removeEventListener(const QString& n, int id) {
  auto it = listeners_.find(n);
  if (it == listeners_.end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
}

void DisplayObject::removeEventListeners(const QString& n) { listeners_.erase(n); }

bool DisplayObject::hasListener(const QString& n) const {
  auto it = listeners_.find(n);
  return it != listeners_.end() && !it->second.empty();
}

bool DisplayObject::dispatchEvent(Event& e) {
  auto it = listeners_.find(e.name);
  if (it == listeners_.end()) return false;
  // A listener may add or remove listeners, or remove the object itself.
  const std::vector<Entry> copy = it->second;
  QPointer<DisplayObject> self(this);
  for (const Entry& entry : copy) {
    if (!self) return true;
    if (entry.fn(e)) return true;
  }
  return false;
}

Group* DisplayObject::parentGroup() const { return qobject_cast<Group*>(parentObject()); }

void DisplayObject::toFront() {
  if (QGraphicsItem* p = parentItem()) {
    setParentItem(nullptr);
    setParentItem(p);
  }
}

void DisplayObject::toBack() {
  QGraphicsItem* p = parentItem();
  if (!p) return;
  const auto kids = p->childItems();
  if (!kids.isEmpty() && kids.first() != this) stackBefore(kids.first());
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  removed_ = true;
  hide();
  if (Runtime::exists()) {
    for (int id = 0; id < 10; ++id)
      if (Runtime::instance().focus(id) == this) Runtime::instance().setFocus(nullptr, id);
  }
  setParentItem(nullptr);
  if (scene()) scene()->removeItem(this);
  deleteLater();
}

namespace {
// Whether what the painter draws lands on a raster picture's pixels through no more than a
// scale (upright) and a move: a copy made on those pixels then stands for the drawing.
bool onDevicePixels(QPainter* painter) {
  const QTransform t = painter->worldTransform();
  const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
  return raster && painter->device()->devicePixelRatio() == 1 && t.type() <= QTransform::TxScale && t.m11() > 0 &&
         t.m22() > 0;
}

// Lays a picture made on the device's pixels down at a whole pixel. Pixels onto pixels leave
// nothing to filter, and without the smoothing hint Qt copies or blends the rows itself: with
// it, Qt takes its general path, which hands a picture of more than about a hundred rows out
// in slices to its worker threads and waits for them, and the waiting costs more than the copy
// (a list's avatars, each frame).
template <typename Picture>
void putOnPixels(QPainter* painter, QPoint at, const Picture& picture) {
  painter->save();
  painter->setWorldTransform(QTransform());
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if constexpr (std::is_same_v<Picture, QPixmap>)
    painter->drawPixmap(at, picture);
  else
    painter->drawImage(at, picture);
  painter->restore();
}
}  // namespace

namespace {
// Masked drawings as they were laid over their objects: a masked picture is masked once for
// its size and scale, not every frame (the avatars of a scrolled list). Shared by the objects
// that draw the same picture through the same mask; bounded, the least recently drawn go.
struct MaskedKey {
  qint64 content = 0;
  size_t mask = 0;
  double x = 0, y = 0, w = 0, h = 0, scale = 0;
  int dx = -1, dy = -1;  // the offset within a device pixel, in 64ths; -1 when drawn scaled
  bool operator==(const MaskedKey& o) const = default;
};
size_t qHash(const MaskedKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.content, k.mask, k.x, k.y, k.w, k.h, k.scale, k.dx, k.dy);
}

QCache<MaskedKey, QImage>& maskedDrawings() {
  static QCache<MaskedKey, QImage> cache(32 * 1024 * 1024);  // bytes
  return cache;
}
}  // namespace

void DisplayObject::setMaskImage(const QString& path, Folder base) {
  // The app's masks are a few pictures of its resources, laid on every avatar of a list as
  // its rows are built: each is read and hashed once and shared after that. A mask from
  // another folder, whose file may change, is read each time.
  struct Mask {
    QImage image;
    size_t key = 0;
  };
  static QHash<QString, Mask> resourceMasks;
  const QString file = storage::pathForFile(path, base);
  Mask m;
  if (const auto it = resourceMasks.constFind(file); base == Folder::Resource && it != resourceMasks.constEnd()) {
    m = *it;
  } else {
    m.image = QImage(file);
    if (!m.image.isNull())
      m.key = qHashMulti(qHashBits(m.image.constBits(), size_t(m.image.sizeInBytes())), m.image.width(),
                         m.image.height(), int(m.image.format()));
    if (base == Folder::Resource && !m.image.isNull()) resourceMasks.insert(file, m);
  }
  mask_ = m.image;
  maskKey_ = m.key;
  if (mask_.isNull()) print(QStringLiteral("mask not found: %1").arg(path));
  update();
}

QRectF DisplayObject::boundingRect() const {
  const double s = strokeWidth_ / 2;
  return localRect().adjusted(-s, -s, s, s);
}

void DisplayObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (mask_.isNull()) {
    draw(painter);
    return;
  }
  // Draw into a layer at the painter's device scale, then keep only what the mask lets through.
  const QRectF r = boundingRect();
  const QTransform t = painter->worldTransform();
  // Drawn at one scale both ways (no turn, no stretch), the layer is made at the device's
  // own scale at its place within a device pixel and put down as a plain copy of pixels on
  // the whole pixel: a list that scrolls its avatars copies them each frame instead of
  // scaling and filtering them (which Qt spreads over worker threads that a busy machine is
  // slow to give time to).
  const bool onPixels = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
                        t.type() <= QTransform::TxScale && t.m11() > 0 && t.m11() == t.m22();
  const double sx = onPixels ? t.m11() : std::max(1.0, std::hypot(t.m11(), t.m12()));
  MaskedKey key{maskedContentKey(), maskKey_, r.x(), r.y(), r.width(), r.height(), sx};
  QPoint whole;
  if (onPixels) {
    const QPointF dev = t.map(r.topLeft());
    whole = QPoint(int(std::floor(dev.x())), int(std::floor(dev.y())));
    key.dx = std::min(63, int(std::lround((dev.x() - whole.x()) * 64)));
    key.dy = std::min(63, int(std::lround((dev.y() - whole.y()) * 64)));
  }
  auto put = [&](const QImage& layer) {
    if (!onPixels) {
      painter->drawImage(QRectF(r.topLeft(), QSizeF(layer.size()) / sx), layer);
      return;
    }
    putOnPixels(painter, whole, layer);
  };
  if (key.content != 0) {
    if (const QImage* kept = maskedDrawings().object(key)) {
      put(*kept);
      return;
    }
  }
  const QPointF within = onPixels ? QPointF(key.dx / 64.0, key.dy / 64.0) : QPointF();
  const QSize pixels(int(std::ceil(r.width() * sx + within.x())), int(std::ceil(r.height() * sx + within.y())));
  QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
  QImage cut(pixels, QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull() || cut.isNull()) return;
  layer.fill(Qt::transparent);
  cut.fill(Qt::transparent);
  auto begin = [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(within);
    p.scale(sx, sx);
    p.translate(-r.topLeft());
  };
  {
    QPainter lp(&layer);
    begin(lp);
    draw(&lp);
  }
  // The mask is laid on a layer of its own first: the bounds end within a pixel, and the
  // mask drawn straight over the drawing would only partly cover that last row and column,
  // leaving part of the drawing there, a faint line along the bottom and the right edge.
  // Applied whole pixel by whole pixel, it keeps nothing it does not cover.
  {
    QPainter mp(&cut);
    begin(mp);
    mp.drawImage(localRect(), mask_);
  }
  {
    QPainter lp(&layer);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    lp.drawImage(0, 0, cut);
  }
  // Drawn at its own pixels per unit: the layer's part pixel beyond the bounds is not
  // squeezed into them.
  put(layer);
  if (key.content != 0) maskedDrawings().insert(key, new QImage(layer), std::max<qsizetype>(1, layer.sizeInBytes()));
}

// What a gradient fill was last drawn as: its colours, the rectangle, and where on the device
// it fell (the scale, and the place within a pixel in 64ths).
struct DisplayObject::GradientCopy {
  struct Key {
    Color from, to;
    Direction direction = Direction::Down;
    QRectF rect;
    double sx = 0, sy = 0;
    int dx = 0, dy = 0;
    QPoint pixel;
    bool operator==(const Key& o) const {
      return from == o.from && to == o.to && direction == o.direction && rect == o.rect && sx == o.sx && sy == o.sy &&
             dx == o.dx && dy == o.dy && pixel == o.pixel;
    }
  };
  Key last;
  QImage copy;
};

bool DisplayObject::drawGradientCopy(QPainter* painter, const QRectF& r) {
  // A gradient costs Qt a fetch of its colour at every pixel, far more than a copy: a
  // gradient that stands still (the side menu's shadow) is drawn once into a picture on the
  // device's pixels, at its place within a pixel, and that picture is put down after.
  if (!onDevicePixels(painter)) {
    gradientCopy_.reset();
    return false;
  }
  const QTransform t = painter->worldTransform();
  const QRectF dev = t.mapRect(r);
  const QPoint whole(int(std::floor(dev.left())), int(std::floor(dev.top())));
  auto q = [](double v) { return int(std::lround(v * 64)); };
  GradientCopy::Key key{fill_.color, fill_.color2, fill_.direction,           r,
                        t.m11(),     t.m22(),      q(dev.left() - whole.x()), q(dev.top() - whole.y()),
                        whole};
  if (!gradientCopy_) gradientCopy_ = std::make_unique<GradientCopy>();
  GradientCopy& g = *gradientCopy_;
  const bool still = g.last == key;
  g.last = key;
  // Drawn directly until it stands for a second frame: a moving gradient gains nothing.
  if (!still) {
    g.copy = QImage();
    return false;
  }
  if (g.copy.isNull()) {
    g.copy = QImage(QRectF(dev.topLeft() - QPointF(whole), dev.size()).toAlignedRect().size(),
                    QImage::Format_ARGB32_Premultiplied);
    if (g.copy.isNull()) return false;
    g.copy.fill(Qt::transparent);
    QPainter cp(&g.copy);
    cp.setRenderHints(painter->renderHints());
    cp.setTransform(t * QTransform::fromTranslate(-whole.x(), -whole.y()));
    cp.fillRect(r, fill_.brush(r));
  }
  putOnPixels(painter, whole, g.copy);
  return true;
}

void DisplayObject::draw(QPainter* painter) {
  const QRectF r = localRect();
  const bool stroked = strokeWidth_ > 0 && stroke_.kind != Paint::Kind::None;
  if (fill_.kind == Paint::Kind::Gradient && !stroked && drawGradientCopy(painter, r)) return;
  if (fill_.kind != Paint::Kind::None) painter->fillRect(r, fill_.brush(r));
  if (stroked) {
    painter->setPen(QPen(stroke_.brush(r), strokeWidth_));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
  }
}

// ---------------------------------------------------------------------------

Group::Group(Group* parent) : DisplayObject(parent) {
  setFlag(QGraphicsItem::ItemHasNoContents, true);
  anchorX_ = anchorY_ = 0;
}

void Group::insert(DisplayObject* child) {
  if (!child) return;
  // Insertion keeps the child's local position: a child placed before it is inserted lands
  // where its coordinates say within the group.
  child->setParentItem(this);
}

int Group::numChildren() const { return int(childItems().size()); }

DisplayObject* Group::child(int index) const {
  const auto kids = childItems();
  if (index < 0 || index >= kids.size()) return nullptr;
  return dynamic_cast<DisplayObject*>(kids[index]);
}

std::vector<DisplayObject*> Group::children() const {
  std::vector<DisplayObject*> out;
  for (QGraphicsItem* k : childItems())
    if (auto* d = dynamic_cast<DisplayObject*>(k)) out.push_back(d);
  return out;
}

double Group::width() const { return contentBounds().width() / std::max(1e-9, std::abs(sceneTransform().m11())); }
double Group::height() const { return contentBounds().height() / std::max(1e-9, std::abs(sceneTransform().m22())); }

// ---------------------------------------------------------------------------

Container::Container(Group* parent, double w, double h) : DisplayObject(parent) {
  width_ = w;
  height_ = h;
  fill_ = Paint::none();
  setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
  content_ = new Group(nullptr);
  content_->setParentItem(this);
}

Rect::Rect(Group* parent, double x, double y, double w, double h) : DisplayObject(parent) {
  width_ = w;
  height_ = h;
  setPos(x, y);
}

RoundedRect::RoundedRect(Group* parent, double x, double y, double w, double h, double radius)
    : DisplayObject(parent), radius_(radius) {
  width_ = w;
  height_ = h;
  setPos(x, y);
}

void RoundedRect::draw(QPainter* painter) {
  const QRectF r = localRect();
  painter->setBrush(fill_.brush(r));
  if (strokeWidth_ > 0 && stroke_.kind != Paint::Kind::None)
    painter->setPen(QPen(stroke_.brush(r), strokeWidth_));
  else
    painter->setPen(Qt::NoPen);
  painter->drawRoundedRect(r, radius_, radius_);
}

Circle::Circle(Group* parent, double x, double y, double radius) : DisplayObject(parent) {
  width_ = height_ = 2 * radius;
  setPos(x, y);
}

void Circle::draw(QPainter* painter) {
  const QRectF r = localRect();
  painter->setBrush(fill_.brush(r));
  if (strokeWidth_ > 0 && stroke_.kind != Paint::Kind::None)
    painter->setPen(QPen(stroke_.brush(r), strokeWidth_));
  else
    painter->setPen(Qt::NoPen);
  painter->drawEllipse(r);
}

Line::Line(Group* parent, double x1, double y1, double x2, double y2) : DisplayObject(parent) {
  anchorX_ = anchorY_ = 0;
  setPos(x1, y1);
  to_ = QPointF(x2 - x1, y2 - y1);
  width_ = std::abs(to_.x());
  height_ = std::abs(to_.y());
  strokeWidth_ = 1;
  stroke_ = Paint::solid(Color(0, 0, 0));
}

void Line::draw(QPainter* painter) {
  if (stroke_.kind == Paint::Kind::None || strokeWidth_ <= 0) return;
  painter->setPen(QPen(stroke_.brush(QRectF(QPointF(0, 0), to_)), strokeWidth_));
  painter->drawLine(QPointF(0, 0), to_);
}

// ---------------------------------------------------------------------------

namespace {
QHash<QString, QPixmap>& pixmapCache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

// The cached pictures decoded smaller than their files: their pixels do not tell their size.
QSet<QString>& reducedPictures() {
  static QSet<QString> reduced;
  return reduced;
}

QString variantPath(const QString& fullPath, const QString& suffix) {
  const QFileInfo fi(fullPath);
  return fi.path() + QLatin1Char('/') + fi.completeBaseName() + suffix + QLatin1Char('.') + fi.suffix();
}
}  // namespace

namespace {
// The file to read for a picture: the variant for the screen's scale, then any larger
// one, then the base picture; factor gets the variant's pixels per unit.
QString resolveVariant(const QString& fullPath, double* factor) {
  double f = 1;
  QString chosen = fullPath;
  if (Runtime::exists()) {
    const QString suffix = Runtime::instance().imageSuffix();
    if (!suffix.isEmpty()) {
      QStringList candidates{variantPath(fullPath, suffix)};
      for (const auto& [s, scale] : Runtime::instance().options().imageSuffixes)
        if (scale > Runtime::instance().imageSuffixScale()) candidates << variantPath(fullPath, s);
      for (const QString& c : candidates)
        if (QFileInfo::exists(c)) {
          chosen = c;
          // "@2x" pictures hold two pixels per unit, "@4x" four.
          static const QRegularExpression digits(QStringLiteral("@(\\d+)x\\.[^.]+$"));
          const auto m = digits.match(c);
          f = m.hasMatch() ? m.captured(1).toDouble() : 1;
          break;
        }
    }
  }
  if (factor) *factor = f;
  return chosen;
}

// Decoding is the slow part of a large picture, and QImage may be read off the app thread:
// a few worker threads decode the pictures asked for ahead, in the order asked. A deck asks
// for all its word pictures at once; a thread for each would cost a stack and a malloc
// arena apiece and fight the app thread for the processor.
class DecodePool {
 public:
  static constexpr int kThreads = 3;
  struct Job {
    QString file;
    QSize within;  // decoded to fit inside, when valid
    std::promise<QImage> result;
    bool finished = false;                    // under the pool's lock
    std::vector<std::function<void()>> then;  // called on the worker once it is finished
  };
  ~DecodePool() {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  std::shared_future<QImage> submit(const std::shared_ptr<Job>& job) {
    std::shared_future<QImage> f = job->result.get_future().share();
    {
      const std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(job);
      // Another thread while the queue holds more than the idle ones will take.
      if (int(queue_.size()) > idle_ && int(threads_.size()) < kThreads) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
    return f;
  }
  // Takes a job off the queue before a worker starts it (it ends with no picture); false
  // when a worker has it already.
  bool withdraw(const std::shared_ptr<Job>& job) {
    const std::lock_guard<std::mutex> guard(lock_);
    const auto it = std::find(queue_.begin(), queue_.end(), job);
    if (it == queue_.end()) return false;
    queue_.erase(it);
    job->result.set_value(QImage());
    job->finished = true;
    // Whoever waits for it hears of it now: its picture is decoded by whoever took it back.
    for (auto& fn : std::exchange(job->then, {})) fn();
    return true;
  }
  // Calls fn once the job is finished: at once when it is, else on the worker that ends it.
  void whenFinished(const std::shared_ptr<Job>& job, std::function<void()> fn) {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (!job->finished) {
        job->then.push_back(std::move(fn));
        return;
      }
    }
    fn();
  }

 private:
  void work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      ++idle_;
      wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      const std::shared_ptr<Job> job = queue_.front();
      queue_.pop_front();
      guard.unlock();
      job->result.set_value(decodePicture(job->file, job->within));
      marks::reach("picture");
      guard.lock();
      job->finished = true;
      auto then = std::exchange(job->then, {});
      guard.unlock();
      for (auto& fn : then) fn();
      guard.lock();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool stopping_ = false;
};

DecodePool& decodePool() {
  static DecodePool pool;
  return pool;
}

struct Pending {
  std::shared_ptr<DecodePool::Job> job;
  std::shared_future<QImage> picture;
};

QHash<QString, Pending>& pending() {
  static QHash<QString, Pending> p;
  return p;
}

// Ends a decoding that was asked for: off the queue when no worker has it yet, else
// waited for.
void settle(const Pending& p) {
  if (!decodePool().withdraw(p.job)) p.picture.wait();
}

// A picture's size in pixels from its file's header, without decoding it.
QSize headerSize(const QString& file) {
  QImageReader reader(file);
  return reader.size();
}

// Whether pixels decoded smaller than their file serve a picture drawn at `drawn` device
// pixels: they must hold what a decoding for that size would (a pixel of rounding aside).
// Without a drawn size the whole picture is wanted.
bool reducedServes(const QString& file, const QSize& reduced, const QSize& drawn) {
  if (!drawn.isValid() || drawn.isEmpty()) return false;
  QSize wanted = headerSize(file);
  if (wanted.isEmpty()) return false;
  if (wanted.width() > drawn.width() || wanted.height() > drawn.height())
    wanted = wanted.scaled(drawn, Qt::KeepAspectRatio);
  return reduced.width() + 1 >= wanted.width() && reduced.height() + 1 >= wanted.height();
}
}  // namespace

namespace {
// The picture in the display's format: RGB32 when opaque, premultiplied ARGB32 otherwise.
QImage inDisplayFormat(QImage img) {
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB32);
  img.convertTo(QImage::Format_ARGB32_Premultiplied);
  // A picture stored with an alpha channel that it does not use is kept opaque: it takes
  // the same memory, and drawing it is a copy instead of a blend.
  const int w = img.width();
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (qAlpha(line[x]) != 255) return img;
  }
  img.reinterpretAsFormat(QImage::Format_RGB32);
  return img;
}
}  // namespace

QImage decodePicture(const QString& file, const QSize& within) {
  QImage img(file);
  if (img.isNull()) return img;
  if (!within.isValid() || (img.width() <= within.width() && img.height() <= within.height()))
    return inDisplayFormat(std::move(img));
  // Scaled down by the same smooth drawing that the screen would scale it by (far cheaper
  // than an averaging scale), straight from the decoded file: a palette picture is read
  // through its palette, so the whole picture is never held in the display's format
  // beside its smaller copy. The pixels are those of scaling the converted picture.
  QImage small(img.size().scaled(within, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
               img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (small.isNull()) return small;
  small.fill(Qt::transparent);
  {
    QPainter p(&small);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(small.rect()), img, QRectF(img.rect()));
  }
  img = QImage();
  return inDisplayFormat(std::move(small));
}

void Image::preload(const QStringList& paths, Folder base, const QSize& within) {
  for (const QString& path : paths) {
    const QString chosen = resolveVariant(storage::pathForFile(path, base), nullptr);
    if (pixmapCache().contains(chosen) || pending().contains(chosen)) continue;
    auto job = std::make_shared<DecodePool::Job>();
    job->file = chosen;
    job->within = within;
    pending().insert(chosen, Pending{job, decodePool().submit(job)});
  }
}

void Image::decodeThen(const QString& path, Folder base, QObject* context, std::function<void()> ready) {
  const QString chosen = resolveVariant(storage::pathForFile(path, base), nullptr);
  // Called on this thread, and only while the context lives.
  QPointer<QObject> alive(context);
  auto call = [alive, ready = std::move(ready)] {
    if (alive) ready();
  };
  if (pixmapCache().contains(chosen)) {
    QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection);
    return;
  }
  preload({path}, base);
  const std::shared_ptr<DecodePool::Job> job = pending().value(chosen).job;
  if (!job) {
    QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection);
    return;
  }
  decodePool().whenFinished(job, [call] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
  });
}

QPixmap Image::load(const QString& fullPath, double* factor, const QSize& drawn) {
  const QString chosen = resolveVariant(fullPath, factor);
  auto& cache = pixmapCache();
  auto it = cache.constFind(chosen);
  // A copy decoded smaller for another object (a deck's card) is reused only where it
  // is drawn no larger; elsewhere the picture is decoded again for its own size.
  if (it != cache.constEnd() && (!reducedPictures().contains(chosen) || reducedServes(chosen, it->size(), drawn)))
    return it.value();
  QImage img;
  QSize within;
  if (it != cache.constEnd()) {
    within = drawn;
    img = decodePicture(chosen, within);
  } else if (auto f = pending().find(chosen); f != pending().end()) {
    const Pending p = f.value();
    pending().erase(f);
    settle(p);
    img = p.picture.get();
    within = p.job->within;
    // A job taken off the queue has no picture: decode it here.
    if (img.isNull()) img = decodePicture(chosen, within);
    if (within.isValid() && !reducedServes(chosen, img.size(), drawn)) {
      within = drawn;
      img = decodePicture(chosen, within);
    }
  } else {
    // Not QPixmap(file): Qt's own pixmap cache would hand back the old picture of a file
    // that was replaced within the same second.
    img = decodePicture(chosen);
  }
  marks::reach("picture");
  // The decoder chose the format: no second look at the pixels on this thread.
  const QPixmap p = QPixmap::fromImage(std::move(img), Qt::NoOpaqueDetection);
  if (!p.isNull()) {
    cache.insert(chosen, p);
    if (within.isValid())
      reducedPictures().insert(chosen);
    else
      reducedPictures().remove(chosen);
  }
  return p;
}

bool Image::isDecoded(const QString& path, Folder base) {
  const QString chosen = resolveVariant(storage::pathForFile(path, base), nullptr);
  return pixmapCache().contains(chosen) || pending().contains(chosen);
}

bool Image::hasPixels(const QString& path, Folder base) {
  return pixmapCache().contains(resolveVariant(storage::pathForFile(path, base), nullptr));
}

void Image::clearCache() {
  for (const Pending& p : pending()) settle(p);
  pending().clear();
  pixmapCache().clear();
  reducedPictures().clear();
  maskedDrawings().clear();
}

qint64 Image::cacheBytes() {
  qint64 bytes = 0;
  for (const QPixmap& p : std::as_const(pixmapCache())) bytes += qint64(p.width()) * p.height() * p.depth() / 8;
  return bytes;
}

void Image::forget(const QString& path, Folder base) {
  const QString full = storage::pathForFile(path, base);
  for (const QString& key : {full, resolveVariant(full, nullptr)}) {
    if (auto f = pending().find(key); f != pending().end()) {
      settle(f.value());
      pending().erase(f);
    }
    pixmapCache().remove(key);
    reducedPictures().remove(key);
  }
}

Image::Image(Group* parent, const QString& path, Folder base, double w, double h)
    : DisplayObject(parent), path_(path), fullPath_(storage::pathForFile(path, base)) {
  if (w > 0 && h > 0) {
    width_ = w;
    height_ = h;
    return;
  }
  // The picture's own size: from pixels already decoded, else from the file's header, so
  // that a picture a worker is still decoding is not waited for here; its pixels are
  // taken when it is first drawn.
  double factor = 1;
  const QString chosen = resolveVariant(fullPath_, &factor);
  QSizeF natural;
  if (const auto it = pixmapCache().constFind(chosen);
      it != pixmapCache().constEnd() && !reducedPictures().contains(chosen))
    natural = it->size();
  else
    natural = headerSize(chosen);
  if (natural.isEmpty()) {
    takePixels(&factor);
    natural = pixmap_.size();
  }
  // A variant picture is drawn at the size of its base picture.
  width_ = w > 0 ? w : natural.width() / factor;
  height_ = h > 0 ? h : natural.height() / factor;
}

void Image::takePixels(double* factor) const {
  if (taken_) return;
  taken_ = true;
  // A copy decoded smaller for another object serves it only when it holds as many pixels
  // as it is drawn at.
  pixmap_ = load(fullPath_, factor, devicePixels());
  if (pixmap_.isNull()) print(QStringLiteral("image not found: %1").arg(path_));
  applyTint();
}

QSize Image::devicePixels() const {
  if (width_ <= 0 || height_ <= 0 || !Runtime::exists()) return {};
  const double k = Runtime::instance().pixelsPerUnit();
  return QSize(int(std::ceil(width_ * std::abs(xScale()) * k)), int(std::ceil(height_ * std::abs(yScale()) * k)));
}

void Image::setTint(const Color& c) {
  tint_ = c;
  // A picture not drawn yet is tinted when it takes its pixels: a screen that tints all its
  // pictures up front (a quiz's) decodes none of them before they show.
  if (taken_) applyTint();
  update();
}

void Image::applyTint() const {
  if (!tint_ || pixmap_.isNull()) return;
  QImage img = pixmap_.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_Multiply);
  p.fillRect(img.rect(), tint_->toQColor());
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.drawPixmap(0, 0, pixmap_);
  p.end();
  tinted_ = QPixmap::fromImage(img);
}

qint64 Image::maskedContentKey() const {
  takePixels();
  const QPixmap& p = tinted_.isNull() ? pixmap_ : tinted_;
  return p.isNull() ? 0 : p.cacheKey();
}

void Image::draw(QPainter* painter) {
  takePixels();
  const QPixmap& p = tinted_.isNull() ? pixmap_ : tinted_;
  if (!p.isNull()) drawAtDeviceSize(painter, localRect(), p, atDevice_);
}

PixmapObject::PixmapObject(Group* parent, const QPixmap& pixmap, double w, double h)
    : DisplayObject(parent), pixmap_(pixmap) {
  width_ = w;
  height_ = h;
}

void PixmapObject::draw(QPainter* painter) {
  if (!pixmap_.isNull()) drawAtDeviceSize(painter, localRect(), pixmap_, atDevice_);
}

size_t qHash(const DeviceCopy::Key& k, size_t seed = 0) { return qHashMulti(seed, k.source, k.w, k.h, k.dx, k.dy); }

namespace {
// Copies of pictures at the size and place on the device where they stand, shared by the
// objects that draw the same picture the same way (the background of every screen).
QHash<DeviceCopy::Key, QPixmap>& deviceCopies() {
  static QHash<DeviceCopy::Key, QPixmap> copies;
  return copies;
}
}  // namespace

DeviceCopy::~DeviceCopy() { drop(); }

void DeviceCopy::drop() {
  if (copy.isNull()) return;
  copy = QPixmap();
  // The last object drawing it lets the shared copy go.
  const auto it = deviceCopies().find(copyKey);
  if (it != deviceCopies().end() && it->isDetached()) deviceCopies().erase(it);
}

void drawAtDeviceSize(QPainter* painter, const QRectF& rect, const QPixmap& picture, DeviceCopy& state) {
  if (!onDevicePixels(painter)) {
    state.drop();
    painter->drawPixmap(rect, picture, QRectF(picture.rect()));
    return;
  }
  const QTransform t = painter->worldTransform();
  // Where the picture lands in device pixels: its size, and its offset within a pixel,
  // in 64ths (finer than the smoothing can show).
  const QRectF dev = t.mapRect(rect);
  const QPoint whole(int(std::floor(dev.left())), int(std::floor(dev.top())));
  auto q = [](double v) { return int(std::lround(v * 64)); };
  const DeviceCopy::Key key{picture.cacheKey(), q(dev.width()), q(dev.height()), q(dev.left() - whole.x()),
                            q(dev.top() - whole.y())};
  QPoint at = whole;
  if (state.copy.isNull() || state.copyKey != key) {
    // A picture seen at a place for the first time, or at a new size, is drawn scaled, as
    // it comes. Standing still for a second frame, it gets a copy at its place within a
    // pixel. Moving at the same size (a slide), it gets a copy that starts on a whole
    // pixel and is drawn at the whole pixel nearest its place: one copy serves the whole
    // move, each frame a plain copy of pixels instead of a scaled, filtered drawing (which
    // Qt spreads over worker threads that a busy machine is slow to give time to).
    // Still: at the same place as the last frame, not merely at the same part of a pixel (a
    // move can come to it again on another whole pixel).
    const bool still = state.seen && state.key == key && state.pixel == whole;
    const bool moving =
        state.seen && !still && state.key.source == key.source && state.key.w == key.w && state.key.h == key.h;
    state.key = key;
    state.pixel = whole;
    state.seen = true;
    if (!still && !moving) {
      state.drop();
      painter->drawPixmap(rect, picture, QRectF(picture.rect()));
      return;
    }
    const DeviceCopy::Key want = still ? key : DeviceCopy::Key{key.source, key.w, key.h, 0, 0};
    const QPointF origin = still ? QPointF(whole) : dev.topLeft();
    if (!still) at = QPoint(int(std::lround(dev.left())), int(std::lround(dev.top())));
    if (state.copy.isNull() || state.copyKey != want) {
      state.drop();
      QPixmap& shared = deviceCopies()[want];
      if (shared.isNull()) {
        // The same drawing as the direct one, moved into a picture of its own: the
        // smoothing and the edges come out as they would on the screen. Whole pixels
        // covered, from the quantized place, so a hair of rounding adds no row.
        const QSize size((want.dx + want.w + 63) / 64, (want.dy + want.h + 63) / 64);
        // An opaque picture that covers whole pixels stays opaque.
        const bool exact =
            !picture.hasAlphaChannel() && want.dx == 0 && want.dy == 0 && want.w % 64 == 0 && want.h % 64 == 0;
        QImage img(size, exact ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) {
          deviceCopies().remove(want);
          painter->drawPixmap(rect, picture, QRectF(picture.rect()));
          return;
        }
        img.fill(Qt::transparent);
        QPainter cp(&img);
        cp.setRenderHints(painter->renderHints());
        cp.setTransform(t * QTransform::fromTranslate(-origin.x(), -origin.y()));
        cp.drawPixmap(rect, picture, QRectF(picture.rect()));
        cp.end();
        shared = QPixmap::fromImage(std::move(img), Qt::NoOpaqueDetection);
      }
      state.copy = shared;
      state.copyKey = want;
    }
  }
  putOnPixels(painter, at, state.copy);
}

// ---------------------------------------------------------------------------

namespace {
// The face a plain (not bold, not italic) text of the family is drawn in, by its style name,
// or an empty name where the font database's own choice stands. A family may hold two faces
// that both say they are of normal weight, one of them drawn bold (Noto Nastaliq Urdu's bold
// file is labelled so): the database then takes either, by the order of the files, and the
// bold one's cursive and mark anchors are off once a shaper places them at a pixel size, so
// a word's letters pile onto each other. Among such faces the one named Regular is the plain
// one.
QString plainFace(const QString& family) {
  // By the name and what it stands for, which the app may set after a first text.
  static QHash<QString, QString> faces;
  const QString key = family + QLatin1Char('|') + QFont::substitutes(family).join(QLatin1Char('|'));
  if (const auto it = faces.constFind(key); it != faces.constEnd()) return *it;
  QFont asked;
  asked.setFamily(family);
  const QString resolved = QFontInfo(asked).family();
  static const QString regular = QStringLiteral("Regular");
  int plain = 0;
  bool named = false;
  for (const QString& style : QFontDatabase::styles(resolved)) {
    if (QFontDatabase::weight(resolved, style) != QFont::Normal || QFontDatabase::italic(resolved, style)) continue;
    ++plain;
    named = named || style == regular;
  }
  const QString face = plain > 1 && named ? regular : QString();
  faces.insert(key, face);
  return face;
}
}  // namespace

QFont Text::makeFont(const QString& family, double size) {
  QFont f;
  // A family named with "-Bold" (the platforms' name of their bold system font,
  // "Helvetica-Bold") is the bold face of the family before it.
  static const QString bold = QStringLiteral("-Bold");
  if (family.endsWith(bold) && family.size() > bold.size()) {
    fonts::ensureServed(family.chopped(bold.size()));
    f.setFamily(family.chopped(bold.size()));
    f.setBold(true);
  } else if (!family.isEmpty()) {
    fonts::ensureServed(family);
    f.setFamily(family);
    if (const QString face = plainFace(family); !face.isEmpty()) f.setStyleName(face);
  }
  // Qt takes whole pixels; content units are the scene's pixels.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

namespace {
bool inArabicScript(const QString& text) {
  for (const QChar c : text)
    if (c.script() == QChar::Script_Arabic) return true;
  return false;
}

// A device that paints nothing: its engine keeps the bounds of the outlines drawn on it,
// in the device's coordinates. A text drawn on it goes through the same layout as on the
// screen (lines, alignment, shaping), and its glyphs reach the engine as their outlines.
// It keeps no clip: texts are drawn unclipped.
class OutlineBounds : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine_; }
  QRectF bounds() const { return engine_.bounds; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    // Those of a picture of the same size, whose painting the outlines stand in for.
    static const QImage like(1, 1, QImage::Format_Alpha8);
    switch (m) {
      case PdmWidth:
      case PdmHeight:
        return 1 << 20;
      case PdmWidthMM:
      case PdmHeightMM:
        return int(double(1 << 20) * 25.4 / like.logicalDpiX());
      case PdmDpiX:
        return like.logicalDpiX();
      case PdmDpiY:
        return like.logicalDpiY();
      case PdmPhysicalDpiX:
        return like.physicalDpiX();
      case PdmPhysicalDpiY:
        return like.physicalDpiY();
      case PdmNumColors:
        return 256;
      case PdmDepth:
        return 8;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  struct Engine : QPaintEngine {
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& s) override {
      if (s.state() & DirtyTransform) transform = s.transform();
    }
    void drawPath(const QPainterPath& path) override {
      const QRectF r = transform.map(path).boundingRect();
      if (!r.isEmpty()) bounds |= r;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    QTransform transform;
    QRectF bounds;
  };
  mutable Engine engine_;
};

// The tight bounds of what drawText paints of a text laid out in the box: the shaping
// engine decides where a script's letters go, so only the drawing tells. Taken from the
// glyphs' outlines, not from painted pixels (which cost a few milliseconds a word); the
// smoothing's faint edge lies within a fraction of a pixel of them. A null rectangle when
// nothing is drawn.
QRectF paintedInk(const QFont& font, const QRectF& box, int flags, const QString& text) {
  static QHash<QString, QRectF> cache;
  const QString key = font.key() + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('|') +
                      QString::number(box.height()) + QLatin1Char('|') + QString::number(flags) + QLatin1Char('|') +
                      text;
  if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  OutlineBounds device;
  {
    QPainter p(&device);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(box, flags, text);
  }
  const QRectF ink = device.bounds().isEmpty() ? QRectF() : device.bounds();
  if (cache.size() > 4096) cache.clear();
  cache.insert(key, ink);
  return ink;
}
}  // namespace

QSizeF Text::measure(const QString& text, const QString& font, double size) {
  const QFont f = makeFont(font, size);
  const QFontMetricsF fm(f);
  const double w = fm.horizontalAdvance(text);
  if (inArabicScript(text)) {
    const QRectF ink =
        paintedInk(f, QRectF(0, 0, w, fm.height()), Qt::AlignTop | Qt::AlignLeft | Qt::TextDontClip, text);
    if (!ink.isNull()) return QSizeF(w, ink.height());
  }
  return QSizeF(w, fm.height());
}

void Text::warm(const QString& font, double size, const QString& sample) {
  const QFont f = makeFont(font, size);
  const QFontMetricsF fm(f);
  const QRectF box(0, 0, fm.horizontalAdvance(sample), fm.height());
  const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::TextDontClip;
  if (inArabicScript(sample)) paintedInk(f, box, flags, sample);
  // The glyphs at the size the screen draws them, into a picture of the screen's format.
  const double k = Runtime::exists() ? Runtime::instance().pixelsPerUnit() : 1;
  QImage img(std::max(1, int(std::ceil(box.width() * k))), std::max(1, int(std::ceil(box.height() * k))),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  p.scale(k, k);
  p.setFont(f);
  p.drawText(box, flags, sample);
}

Text::Text(Group* parent, const TextOptions& options) : DisplayObject(parent), options_(options) {
  fill_ = Paint::solid(Color(0, 0, 0));
  setPos(options.x, options.y);
  relayout();
}

Text::~Text() = default;

void Text::setText(const QString& t) {
  options_.text = t;
  relayout();
}

void Text::setFontSize(double s) {
  options_.fontSize = s;
  relayout();
}

void Text::setFont(const QString& family) {
  options_.font = family;
  relayout();
}

void Text::relayout() {
  prepareGeometryChange();
  const QFont f = makeFont(options_.font, options_.fontSize);
  font_ = f;
  lines_.reset();
  linesMade_ = false;
  const QFontMetricsF fm(f);
  marks::reach("text");
  if (options_.width > 0) {
    const QRectF r = fm.boundingRect(QRectF(0, 0, options_.width, 1e6), Qt::TextWordWrap, options_.text);
    width_ = options_.width;
    height_ = options_.height > 0 ? options_.height : std::max(fm.height(), r.height());
  } else {
    double w = 0;
    const QStringList lines = options_.text.split(QLatin1Char('\n'));
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    width_ = w;
    height_ = options_.height > 0 ? options_.height : fm.height() * std::max<qsizetype>(1, lines.size());
  }
  // Measured by its ink: the object is as high as the letters, which fill it exactly.
  byInk_ = false;
  if (options_.height <= 0 && inArabicScript(options_.text)) {
    const QRectF ink = paintedInk(f, QRectF(0, 0, width_, height_), drawFlags(), options_.text);
    if (!ink.isNull()) {
      byInk_ = true;
      ink_ = ink;
      lineBoxHeight_ = height_;
      height_ = ink.height();
    }
  }
  update();
}

int Text::drawFlags() const {
  // Unclipped: a Nastaliq word's letters reach past its advance width on both sides (and
  // past its line box), and a text cut to its box loses them.
  int flags = Qt::AlignTop | Qt::TextDontClip;
  if (options_.width > 0) flags |= Qt::TextWordWrap;
  if (options_.align == Align::Center)
    flags |= Qt::AlignHCenter;
  else if (options_.align == Align::Right)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  return flags;
}

QRectF Text::boundingRect() const {
  if (!byInk_) return DisplayObject::boundingRect();
  // The letters may reach sideways past the advance width; their smoothing a little further.
  const QRectF r = localRect();
  return r.united(ink_.translated(r.left(), r.top() - ink_.top())).adjusted(-1, -1, 1, 1);
}

QRectF Text::lineBox() const {
  const QRectF box = localRect();
  // By its ink: the line box is moved so that the letters' top is the object's top.
  if (byInk_) return QRectF(box.left(), box.top() - ink_.top(), width_, lineBoxHeight_);
  return box;
}

void Text::draw(QPainter* painter) {
  if (!drawFaded(painter)) paintText(painter);
}

void Text::paintText(QPainter* painter) {
  painter->setPen(fill_.kind == Paint::Kind::Solid ? fill_.color.toQColor() : QColor(Qt::black));
  if (fill_.kind == Paint::Kind::Gradient) {
    QPen pen;
    pen.setBrush(fill_.brush(localRect()));
    painter->setPen(pen);
  }
  drawLines(painter, lineBox());
}

bool Text::drawFaded(QPainter* painter) {
  // Qt draws a text at part opacity from the outlines of its letters, filled one by one, at
  // a hundred times the cost of its kept glyphs: a fading text is drawn whole into a layer of
  // device pixels and the layer laid down at the opacity, as the settled text looks, faded.
  const double opacity = painter->opacity();
  if (opacity >= 1 || opacity <= 0 || options_.text.isEmpty()) return false;
  if (!onDevicePixels(painter)) return false;
  const QTransform t = painter->worldTransform();
  const QPaintDevice* device = painter->device();
  // On whole pixels, so that the letters fall on the layer's pixels as on the screen's.
  const QRect pixels = t.mapRect(reach(painter->layoutDirection(), device))
                           .toAlignedRect()
                           .intersected(QRect(0, 0, device->width(), device->height()));
  if (pixels.isEmpty()) return true;
  QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return false;
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHints(painter->renderHints());
    lp.setLayoutDirection(painter->layoutDirection());
    lp.setTransform(t * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    paintText(&lp);
  }
  putOnPixels(painter, pixels.topLeft(), layer);
  return true;
}

QRectF Text::reach(Qt::LayoutDirection direction, const QPaintDevice* device) {
  const QRectF box = lineBox();
  QRectF r = box;
  if (!linesMade_ || linesDirection_ != direction || (options_.width > 0 && linesWidth_ != box.width()))
    layOutLines(direction, box.width(), device);
  if (lines_)
    for (int i = 0; i < lines_->lineCount(); ++i)
      r |= lines_->lineAt(i).naturalTextRect().translated(box.x() + lineX(i, box.width()), box.y());
  // The letters of the Arabic script reach far past their advance and their line: their
  // outlines tell where.
  if (inArabicScript(options_.text))
    r |= paintedInk(font_, QRectF(0, 0, box.width(), box.height()), drawFlags(), options_.text)
             .translated(box.topLeft());
  // Room for what a letter's ink, its smoothing and an emboss reach past its line.
  const double room = 0.5 * options_.fontSize + 2;
  return r.adjusted(-room, -room, room, room);
}

double Text::lineX(int i, double boxWidth) const {
  if (linesAlign_ == Align::Right) return boxWidth - lineSpans_[size_t(i)];
  if (linesAlign_ == Align::Center) return (boxWidth - lines_->lineAt(i).horizontalAdvance()) / 2;
  return 0;
}

void Text::drawLines(QPainter* painter, const QRectF& box) {
  const QString& text = options_.text;
  if (text.isEmpty()) return;
  const Qt::LayoutDirection direction = painter->layoutDirection();
  const QPaintDevice* device = painter->device();
  const bool wrap = options_.width > 0;
  if (!linesMade_ || linesDirection_ != direction || (wrap && linesWidth_ != box.width()))
    layOutLines(direction, box.width(), device);
  if (!lines_) {
    painter->setFont(font_);
    painter->drawText(box, drawFlags(), text);
    return;
  }
  for (int i = 0; i < lines_->lineCount(); ++i)
    lines_->lineAt(i).draw(painter, QPointF(box.x() + lineX(i, box.width()), box.y()));
}

void Text::layOutLines(Qt::LayoutDirection direction, double boxWidth, const QPaintDevice* device) {
  lines_.reset();
  linesMade_ = true;
  linesDirection_ = direction;
  linesWidth_ = boxWidth;
  linesAlign_ = options_.align;
  if (direction == Qt::RightToLeft && linesAlign_ != Align::Center)
    linesAlign_ = linesAlign_ == Align::Left ? Align::Right : Align::Left;
  const QString& text = options_.text;
  // A text of several length variants: drawText picks the one that fits the box each time.
  if (text.contains(QChar(0x9c))) return;
  // Laid out as drawText lays out a text for the flags of drawFlags(): the line breaks,
  // carriage returns and tabs as it takes them, the lines as long as the box when they
  // wrap and unbounded otherwise, set down on whole pixels one under the other; each line
  // is then aligned in the box, the sides swapped for a painter that draws right to left.
  QString shown = text;
  for (QChar& c : shown) {
    if (c == u'\r' || c == u'\t')
      c = u' ';
    else if (c == u'\n')
      c = QChar::LineSeparator;
  }
  // drawText sets the lines of a right-to-left paragraph aligned to the right in from the
  // right side by the width of their trailing spaces: those where a line broke because the
  // next word did not fit are measured below. Spaces before a line break it counts in a way
  // of its own, so a text that has them is left to it.
  const bool rightToLeft =
      direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && shown.isRightToLeft());
  const bool toTheRight =
      options_.align != Align::Center && (options_.align == Align::Right) != (direction == Qt::RightToLeft);
  if (rightToLeft && toTheRight)
    for (qsizetype i = 1; i < shown.size(); ++i)
      if (shown.at(i) == QChar::LineSeparator && shown.at(i - 1).isSpace() && shown.at(i - 1) != QChar::LineSeparator)
        return;
  const double lineWidth = options_.width > 0 ? std::max(0.0, boxWidth) : double(0x01000000);
  const double leading = QFontMetricsF(font_).leading();
  auto layOut = [&](QTextOption::Flags flags) {
    // In the font as the painter takes it on its device, as drawText does: the same glyphs,
    // and the caches of the font the screen already draws in.
    auto layout = std::make_unique<QTextLayout>(shown, font_, device);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(flags);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    double y = -leading;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(lineWidth);
      y = std::ceil(y + leading);
      line.setPosition(QPointF(0, y));
      y += line.ascent() + line.descent();
    }
    layout->endLayout();
    return layout;
  };
  std::unique_ptr<QTextLayout> layout = layOut({});
  lineSpans_.clear();
  for (int i = 0; i < layout->lineCount(); ++i) lineSpans_.push_back(layout->lineAt(i).horizontalAdvance());
  if (rightToLeft && toTheRight) {
    // The trailing spaces' width: what the lines measure with them beyond what they measure
    // without (the same breaks, the spaces counted in).
    const std::unique_ptr<QTextLayout> spaced = layOut(QTextOption::IncludeTrailingSpaces);
    if (spaced->lineCount() != layout->lineCount()) return;
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i), withSpaces = spaced->lineAt(i);
      if (line.textStart() != withSpaces.textStart()) return;
      lineSpans_[size_t(i)] += withSpaces.naturalTextWidth() - line.naturalTextWidth();
    }
  }
  lines_ = std::move(layout);
}

EmbossedText::EmbossedText(Group* parent, const TextOptions& options) : Text(parent, options) {}

void EmbossedText::setEmbossColors(const Color& highlight, const Color& shadow) {
  highlight_ = highlight;
  shadow_ = shadow;
  update();
}

void EmbossedText::paintText(QPainter* painter) {
  const Paint keep = fill_;
  painter->save();
  painter->translate(0, 1);
  fill_ = Paint::solid(highlight_);
  Text::paintText(painter);
  painter->translate(0, -2);
  fill_ = Paint::solid(shadow_);
  Text::paintText(painter);
  painter->restore();
  fill_ = keep;
  Text::paintText(painter);
}

// ---------------------------------------------------------------------------

namespace {
std::vector<float> gaussianKernel(int size, double sigma) {
  size = std::max(1, size);
  std::vector<float> k(static_cast<size_t>(size));
  const double mid = (size - 1) / 2.0, s = std::max(1e-6, sigma);
  double sum = 0;
  for (int i = 0; i < size; ++i) sum += k[size_t(i)] = float(std::exp(-(i - mid) * (i - mid) / (2 * s * s)));
  for (float& v : k) v = float(v / sum);
  return k;
}

// One pass of the kernel along rows (across) or columns (down), premultiplied ARGB.
QImage blurPass(const QImage& in, const std::vector<float>& k, bool across) {
  QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
  const int w = in.width(), h = in.height(), n = int(k.size()), half = (n - 1) / 2;
  const int lines = across ? h : w, length = across ? w : h;
  for (int line = 0; line < lines; ++line) {
    for (int at = 0; at < length; ++at) {
      float acc[4] = {0, 0, 0, 0};
      for (int t = 0; t < n; ++t) {
        const int p = std::clamp(at + t - half, 0, length - 1);
        const QRgb c = across ? reinterpret_cast<const QRgb*>(in.constScanLine(line))[p]
                              : reinterpret_cast<const QRgb*>(in.constScanLine(p))[line];
        acc[0] += k[size_t(t)] * qAlpha(c);
        acc[1] += k[size_t(t)] * qRed(c);
        acc[2] += k[size_t(t)] * qGreen(c);
        acc[3] += k[size_t(t)] * qBlue(c);
      }
      auto b = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
      const QRgb c = qRgba(b(acc[1]), b(acc[2]), b(acc[3]), b(acc[0]));
      if (across)
        reinterpret_cast<QRgb*>(out.scanLine(line))[at] = c;
      else
        reinterpret_cast<QRgb*>(out.scanLine(at))[line] = c;
    }
  }
  return out;
}
}  // namespace

QImage gaussianBlur(const QImage& image, int horizontalSize, double horizontalSigma, int verticalSize,
                    double verticalSigma) {
  if (image.isNull()) return image;
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage across = blurPass(src, gaussianKernel(horizontalSize, horizontalSigma), true);
  return blurPass(across, gaussianKernel(verticalSize, verticalSigma), false);
}

// ---------------------------------------------------------------------------

void forEachObject(DisplayObject* root, const std::function<void(DisplayObject*)>& fn) {
  if (!root) return;
  fn(root);
  for (QGraphicsItem* k : root->childItems())
    if (auto* d = dynamic_cast<DisplayObject*>(k)) forEachObject(d, fn);
}

bool isShown(const DisplayObject* object) {
  for (const QGraphicsItem* i = object; i; i = i->parentItem()) {
    if (!i->isVisible() || i->opacity() <= 0) return false;
  }
  return !object->removed();
}

namespace {
void paintTree(QPainter* p, QGraphicsItem* item, const QTransform& toImage, double opacity) {
  if (!item->isVisible()) return;
  const double o = opacity * item->opacity();
  if (o <= 0) return;
  p->save();
  p->setTransform(item->sceneTransform() * toImage);
  p->setOpacity(o);
  QStyleOptionGraphicsItem option;
  option.exposedRect = item->boundingRect();
  if (!(item->flags() & QGraphicsItem::ItemHasNoContents)) item->paint(p, &option, nullptr);
  if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) p->setClipPath(item->shape(), Qt::IntersectClip);
  for (QGraphicsItem* child : item->childItems()) paintTree(p, child, toImage, o);
  p->restore();
}
}  // namespace

QImage renderObject(const DisplayObject* object, double pixelsPerUnit) {
  if (!object) return {};
  const QRectF bounds = object->mapRectToScene(object->boundingRect() | object->childrenBoundingRect());
  const double k = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  QImage img(
      QSize(std::max(1, int(std::lround(bounds.width() * k))), std::max(1, int(std::lround(bounds.height() * k)))),
      QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  QTransform toImage;
  toImage.scale(k, k);
  toImage.translate(-bounds.left(), -bounds.top());
  // The object's own opacity counts; that of the groups around it does not.
  paintTree(&p, const_cast<DisplayObject*>(object), toImage, 1.0);
  return img;
}

bool saveObject(const DisplayObject* object, const QString& path, double pixelsPerUnit) {
  const QImage img = renderObject(object, pixelsPerUnit);
  if (img.isNull()) return false;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, "PNG")) return false;
  return storage::writeFileAtomically(path, png);
}

}  // namespace platform
