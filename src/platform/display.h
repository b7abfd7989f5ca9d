#pragma once
// Display objects and groups over QGraphicsItems. A display object's position is the
// position of its anchor point in its parent's coordinates; scale and rotation turn
// about that point.
#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/storage.h"
#include "platform/values.h"

class QTextLayout;

namespace platform {

class DisplayObject;
class Group;

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  QColor toQColor() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A fill or stroke paint: none, one colour, or a linear gradient between two colours.
struct Paint {
  enum class Kind { None, Solid, Gradient } kind = Kind::None;
  Color color, color2;
  Direction direction = Direction::Down;  // where color2 lies
  static Paint none() { return {}; }
  static Paint solid(const Color& c) {
    Paint p;
    p.kind = Kind::Solid;
    p.color = c;
    return p;
  }
  static Paint gradient(const Color& from, const Color& to, Direction direction = Direction::Down) {
    Paint p;
    p.kind = Kind::Gradient;
    p.color = from;
    p.color2 = to;
    p.direction = direction;
    return p;
  }
  QBrush brush(const QRectF& r) const;
};

// What listeners receive: touch, tap and the app's own named events.
struct Event {
  QString name;
  TouchPhase phase = TouchPhase::None;
  InputPhase inputPhase = InputPhase::None;  // of a text field's "userInput" events
  double x = 0, y = 0, xStart = 0, yStart = 0;
  int id = 0;
  int numTaps = 0;
  double time = 0;
  DisplayObject* target = nullptr;
  QVariantMap data;
};
using Listener = std::function<bool(Event&)>;

class DisplayObject : public QGraphicsObject {
  Q_OBJECT
 public:
  explicit DisplayObject(Group* parent = nullptr);
  ~DisplayObject() override;

  void setPosition(double x, double y) { setPos(x, y); }
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchor(double ax, double ay);
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  void setXScale(double s) { setScales(s, yScale_); }
  void setYScale(double s) { setScales(xScale_, s); }
  void setScales(double xs, double ys);
  double alpha() const { return opacity(); }
  void setAlpha(double a) { setOpacity(a); }

  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void setSize(double w, double h);
  void setWidth(double w) { setSize(w, height()); }
  void setHeight(double h) { setSize(width(), h); }

  // Bounds in content (stage) coordinates.
  QRectF contentBounds() const;

  void setFill(const Paint& p);
  void setFill(const Color& c) { setFill(Paint::solid(c)); }
  const Paint& fill() const { return fill_; }
  void setStroke(const Paint& p, double width);
  void setStroke(const Color& c, double width) { setStroke(Paint::solid(c), width); }
  double strokeWidth() const { return strokeWidth_; }

  // An invisible object (hidden or fully transparent) takes touches only when hit-testable.
  bool hitTestable() const { return hitTestable_; }
  void setHitTestable(bool on) { hitTestable_ = on; }

  int addEventListener(const QString& name, Listener fn);
  void removeEventListener(const QString& name, int id);
  void removeEventListeners(const QString& name);
  bool hasListener(const QString& name) const;
  // Calls the listeners of e.name in order until one returns true.
  bool dispatchEvent(Event& e);

  Group* parentGroup() const;
  void toFront();
  void toBack();
  // Takes the object off the display; it is deleted once control returns to the event loop.
  void removeSelf();
  bool removed() const { return removed_; }

  // Text of the object for finders; empty for non-text objects.
  virtual QString textContent() const { return {}; }

  // A mask picture whose alpha clips this object's drawing (the picture is stretched
  // over the object's bounds).
  void setMaskImage(const QString& path, Folder base = Folder::Resource);

  QString name;       // a tag for finders and logs
  QVariantMap props;  // the app's own fields on an object

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QRectF localRect() const { return QRectF(-anchorX_ * width(), -anchorY_ * height(), width(), height()); }
  virtual void draw(QPainter* painter);
  // What draw() paints, as a key that changes whenever its pixels would: a masked object
  // with a key keeps its masked drawing for the next frames. 0 draws it afresh each frame.
  virtual qint64 maskedContentKey() const { return 0; }
  void geometryChanging() { prepareGeometryChange(); }

  double width_ = 0, height_ = 0;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  double xScale_ = 1, yScale_ = 1;
  Paint fill_;
  Paint stroke_;
  double strokeWidth_ = 0;
  bool hitTestable_ = false;
  bool removed_ = false;
  QImage mask_;
  size_t maskKey_ = 0;  // the mask's pixels, hashed: objects with the same mask share their drawings

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::map<QString, std::vector<Entry>> listeners_;
  int nextListenerId_ = 1;
  // A gradient fill drawn on device pixels, kept while the object stands still.
  struct GradientCopy;
  std::unique_ptr<GradientCopy> gradientCopy_;
  bool drawGradientCopy(QPainter* painter, const QRectF& rect);
};

class Group : public DisplayObject {
  Q_OBJECT
 public:
  explicit Group(Group* parent = nullptr);
  void insert(DisplayObject* child);
  int numChildren() const;
  DisplayObject* child(int index) const;
  std::vector<DisplayObject*> children() const;
  double width() const override;
  double height() const override;
  QRectF boundingRect() const override { return {}; }

 protected:
  void draw(QPainter*) override {}
};

// A group that clips its children to its own rectangle.
class Container : public DisplayObject {
  Q_OBJECT
 public:
  Container(Group* parent, double w, double h);
  Group* content() const { return content_; }

 private:
  Group* content_;
};

class Rect : public DisplayObject {
  Q_OBJECT
 public:
  Rect(Group* parent, double x, double y, double w, double h);
};

class RoundedRect : public DisplayObject {
  Q_OBJECT
 public:
  RoundedRect(Group* parent, double x, double y, double w, double h, double radius);
  double radius() const { return radius_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  double radius_;
};

class Circle : public DisplayObject {
  Q_OBJECT
 public:
  Circle(Group* parent, double x, double y, double radius);
  double radius() const { return width() / 2; }
  void setRadius(double r) { setSize(2 * r, 2 * r); }

 protected:
  void draw(QPainter* painter) override;
};

class Line : public DisplayObject {
  Q_OBJECT
 public:
  Line(Group* parent, double x1, double y1, double x2, double y2);

 protected:
  void draw(QPainter* painter) override;

 private:
  QPointF to_;
};

// A copy of a picture made at the size and place in device pixels where it is drawn, so
// that a picture that stands still is copied to the screen instead of being scaled and
// smoothed at every frame. One object's state; the copies themselves are shared.
struct DeviceCopy {
  struct Key {
    qint64 source = 0;
    int w = 0, h = 0, dx = 0, dy = 0;  // in 64ths of a device pixel
    bool operator==(const Key& o) const = default;
  };
  ~DeviceCopy();
  void drop();
  Key key;       // where the picture was last drawn: its size and its place within a pixel
  QPoint pixel;  // and the whole device pixel it was drawn from
  Key copyKey;   // what the copy holds
  bool seen = false;
  QPixmap copy;
};
// Draws the picture over rect (in the painter's coordinates) as drawPixmap does.
void drawAtDeviceSize(QPainter* painter, const QRectF& rect, const QPixmap& picture, DeviceCopy& state);

// Decodes a picture file as the display keeps it: RGB32 when it is opaque (also when its
// file has an alpha channel that no pixel uses), premultiplied ARGB32 otherwise; a valid
// `within` scales a larger picture down to fit inside it (its proportions kept).
QImage decodePicture(const QString& file, const QSize& within = {});

class Image : public DisplayObject {
  Q_OBJECT
 public:
  // A picture shown at w × h content units; w or h of 0 takes the picture's own size.
  // A picture given both sizes takes its pixels when it is first drawn (or asked for
  // them), so one that is never drawn is never decoded.
  Image(Group* parent, const QString& path, Folder base, double w = 0, double h = 0);
  bool loaded() const {
    takePixels();
    return !pixmap_.isNull();
  }
  QString path() const { return path_; }
  // The size in pixels of what it draws (none before its pixels are taken).
  QSize pixelSize() const { return pixmap_.size(); }
  // The device pixels it is drawn at, from its size, its scales and the screen's pixels
  // per unit (its parents' scales aside); invalid while its size is not known.
  QSize devicePixels() const;
  // Tints the picture with a colour (multiplies its colours), once it has its pixels.
  void setTint(const Color& c);
  std::optional<Color> tint() const { return tint_; }
  QString textContent() const override { return {}; }
  // Loads a picture, preferring the variant for the screen scale; factor gets its pixels per
  // unit. A copy kept decoded smaller than its file is handed out only for a picture drawn
  // at no more than `drawn` device pixels; otherwise the file is decoded again.
  static QPixmap load(const QString& fullPath, double* factor = nullptr, const QSize& drawn = {});
  static void clearCache();
  // The bytes that the decoded pictures kept for reuse hold.
  static qint64 cacheBytes();
  // Forgets the decoded picture of one file, whose content has been replaced.
  static void forget(const QString& path, Folder base = Folder::Resource);
  // Starts decoding pictures on other threads, so that they are ready when first shown.
  // A valid `within` is the most device pixels they are drawn at: a larger picture is
  // decoded down to fit inside it (and kept so until it is forgotten).
  static void preload(const QStringList& paths, Folder base = Folder::Resource, const QSize& within = {});
  // Decodes a picture on a worker (as preload does, at its full size) and then calls
  // `ready` on this thread, while `context` lives, so that its first drawing takes the
  // pixels without decoding them here. `ready` always comes on a later turn of the event
  // loop: for a picture already decoded, and for one forgotten before a worker took it.
  static void decodeThen(const QString& path, Folder base, QObject* context, std::function<void()> ready);
  // Whether the picture of a file (the variant for the screen) is decoded or being decoded.
  static bool isDecoded(const QString& path, Folder base = Folder::Resource);
  // Whether the pixels of a file (the variant for the screen) are in hand on this thread,
  // taken from a worker or decoded here.
  static bool hasPixels(const QString& path, Folder base = Folder::Resource);

 protected:
  void draw(QPainter* painter) override;
  qint64 maskedContentKey() const override;

 private:
  void takePixels(double* factor = nullptr) const;
  void applyTint() const;
  QString path_;
  QString fullPath_;  // until the pixels are taken
  mutable QPixmap pixmap_;
  mutable bool taken_ = false;
  mutable QPixmap tinted_;
  std::optional<Color> tint_;
  DeviceCopy atDevice_;
};

// An image made in memory (a capture, a blurred copy of the screen).
class PixmapObject : public DisplayObject {
  Q_OBJECT
 public:
  PixmapObject(Group* parent, const QPixmap& pixmap, double w, double h);

 protected:
  void draw(QPainter* painter) override;

 private:
  QPixmap pixmap_;
  DeviceCopy atDevice_;
};

// A text in the Arabic script (Urdu) is measured and placed by its ink, the tight bounds
// of its letters, instead of its line box: a Nastaliq font's line box is far taller than
// its letters and puts them low, so a text centred by its line box leaves its row.
struct TextOptions {
  QString text;
  double x = 0, y = 0;
  double width = 0;   // wrap inside this width when above 0
  double height = 0;  // fixed height when above 0
  QString font;
  double fontSize = 14;
  Align align = Align::Left;
};

class Text : public DisplayObject {
  Q_OBJECT
 public:
  Text(Group* parent, const TextOptions& options);
  ~Text() override;
  QString text() const { return options_.text; }
  void setText(const QString& t);
  double fontSize() const { return options_.fontSize; }
  void setFontSize(double s);
  QString fontName() const { return options_.font; }
  void setFont(const QString& family);
  void setTextColor(const Color& c) { setFill(c); }
  QString textContent() const override { return options_.text; }
  // Natural size of a single-line text in a font, in content units.
  static QSizeF measure(const QString& text, const QString& font, double size);
  static QFont makeFont(const QString& family, double size);
  // Does ahead of time what the first text in a font at a size costs: the font is loaded,
  // a sample shaped, measured as a shown text measures it and drawn at the screen's scale.
  // Nothing is shown; a later text in that font and size finds the work done.
  static void warm(const QString& font, double size, const QString& sample);
  // Whether the text is measured and placed by its ink (see TextOptions).
  bool byInk() const { return byInk_; }
  QRectF boundingRect() const override;

 protected:
  void draw(QPainter* painter) override;
  // Paints the text at the painter's opacity.
  virtual void paintText(QPainter* painter);
  void relayout();
  int drawFlags() const;
  TextOptions options_;

 private:
  // The box its lines are laid out in.
  QRectF lineBox() const;
  // Draws a text at part opacity through a layer; false when it is drawn directly.
  bool drawFaded(QPainter* painter);
  // Where its letters may reach, in its own coordinates.
  QRectF reach(Qt::LayoutDirection direction, const QPaintDevice* device);
  // Draws the lines in the box as drawText would, from the layout kept in lines_.
  void drawLines(QPainter* painter, const QRectF& box);
  void layOutLines(Qt::LayoutDirection direction, double boxWidth, const QPaintDevice* device);
  // Where a line starts in a box of that width.
  double lineX(int line, double boxWidth) const;

  bool byInk_ = false;
  QRectF ink_;  // the letters, in the line box laid out from (0, 0)
  double lineBoxHeight_ = 0;
  QFont font_;
  // The text broken into lines and shaped, as drawText does it at every call: kept from
  // frame to frame, so that a text that stands, slides or fades is laid out once. Made at
  // the first drawing after a change of the text, its font or size (relayout), of the
  // width it wraps in, or of the painter's direction.
  std::unique_ptr<QTextLayout> lines_;  // none for a text left to drawText
  bool linesMade_ = false;
  double linesWidth_ = 0;
  Qt::LayoutDirection linesDirection_ = Qt::LayoutDirectionAuto;
  Align linesAlign_ = Align::Left;  // on the page, the painter's direction taken in
  std::vector<double> lineSpans_;   // how far each line reaches from the box's right side
};

// A text with a light copy under it and a dark copy above, for a pressed-in look.
class EmbossedText : public Text {
  Q_OBJECT
 public:
  EmbossedText(Group* parent, const TextOptions& options);
  void setEmbossColors(const Color& highlight, const Color& shadow);

 protected:
  void paintText(QPainter* painter) override;

 private:
  Color highlight_{1, 1, 1, 0.6}, shadow_{0, 0, 0, 0.4};
};

// A Gaussian blur: a kernel of `size` taps with the spread `sigma` (both in pixels of the
// image), run across and then down; the edges repeat their outermost pixels.
QImage gaussianBlur(const QImage& image, int horizontalSize, double horizontalSigma, int verticalSize,
                    double verticalSigma);

// Renders an object and everything it holds, and nothing else, on a transparent ground
// at the given pixels per content unit; the picture covers the object's bounds. The
// second form saves that picture as a PNG file, written atomically.
QImage renderObject(const DisplayObject* object, double pixelsPerUnit);
bool saveObject(const DisplayObject* object, const QString& path, double pixelsPerUnit);

// Finders for tests and tools: every object under a root, depth first, in drawing order.
void forEachObject(DisplayObject* root, const std::function<void(DisplayObject*)>& fn);
// True when the object and all its ancestors are visible and not fully transparent.
bool isShown(const DisplayObject* object);

}  // namespace platform
