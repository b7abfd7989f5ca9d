#include "utilities/utilsScreen.h"

#include <QFileInfo>
#include <QHash>
#include <QPixmap>

#include "app.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "utilities/CustomPopUp.h"
#include "utilities/colors.h"
#include "utilities/device.h"

namespace varnelle::utils {
using namespace platform;

namespace {
Group* stageOr(Group* parent) { return parent ? parent : Runtime::instance().stage(); }
}  // namespace

// --- Buttons --------------------------------------------------------------------

TouchButton::TouchButton(Group* parent) : Group(parent) {}

void TouchButton::listenToTouches() {
  addEventListener(QStringLiteral("touch"), [this](Event& e) { return buttonTouchHandle(this, e); });
}

bool buttonTouchHandle(TouchButton* button, Event& event) {
  if (!button) return false;
  QPointer<TouchButton> self(button);
  event.name = QStringLiteral("buttonEvent");
  event.target = button;
  bool result = true;
  auto call = [&](const Listener& first, const Listener& second) {
    const Listener& fn = first ? first : second;
    if (fn) result = fn(event);
  };
  auto look = [&](bool pressed) {
    if (!self) return;
    if (self->defaultFace) self->defaultFace->setVisible(!pressed);
    if (self->overFace) self->overFace->setVisible(pressed);
  };

  if (event.phase == TouchPhase::Began) {
    Runtime::instance().setFocus(button, event.id);
    button->isFocus = true;
    event.phase = TouchPhase::Press;
    call(button->onEvent, button->onPress);
    look(true);
    return result;
  }
  if (!button->isFocus) return false;

  // Inside the button's bounds on the screen, edges included.
  const QRectF b = button->contentBounds();
  const bool inside = event.x >= b.left() && event.x <= b.right() && event.y >= b.top() && event.y <= b.bottom();
  if (event.phase == TouchPhase::Moved) {
    look(inside);
    if (!inside && button->onFocusLost) result = button->onFocusLost(event);
    if (self) call(button->onEvent, button->onDrag);
    return result;
  }
  if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) {
    look(false);
    if (event.phase == TouchPhase::Ended && inside) {
      event.phase = TouchPhase::Release;
      call(button->onEvent, button->onRelease);
    }
    if (self) {
      self->isFocus = false;
      if (Runtime::instance().focus(event.id) == self) Runtime::instance().setFocus(nullptr, event.id);
    }
    return result;
  }
  return result;
}

// --- Alerts ---------------------------------------------------------------------

void showCustomAlert(const std::optional<QString>& title, const std::optional<QString>& message,
                     const std::optional<QStringList>& buttons, AlertListener listener,
                     const std::optional<QString>& quote, const std::optional<AlertCheckBox>& checkBox) {
  // One dialog at a time: a request made while one is open is dropped.
  if (CustomPopUp::isOpen()) return;
  CustomPopUp::create(title, message, buttons, std::move(listener), quote, checkBox);
}

namespace {
AlertListener loggingListener() {
  return [](const AlertEvent& e) { print(QStringLiteral("alert closed with button %1").arg(e.index)); };
}
}  // namespace

void showAlert() {
  showCustomAlert(QStringLiteral("Alert"), QStringLiteral("message is not provided"), QStringList{QStringLiteral("Ok")},
                  loggingListener());
}

void showAlert(const QString& message) {
  showCustomAlert(QStringLiteral("Alert"), message, QStringList{QStringLiteral("Ok")}, loggingListener());
}

void showAlert(const QString& title, const QString& message, const QStringList& buttons,
               std::function<void(int)> listener) {
  AlertListener l =
      listener ? AlertListener([listener](const AlertEvent& e) { listener(e.index); }) : loggingListener();
  showCustomAlert(title, message, buttons.isEmpty() ? QStringList{QStringLiteral("Ok")} : buttons, std::move(l));
}

// --- Modal layers ---------------------------------------------------------------

ModalLayer::ModalLayer(Group* parent, Listener handler) : Rect(parent, app().w, app().h, app().W, app().H) {
  name = QStringLiteral("modalLayer");
  setFill(Color(0, 0, 0));
  setAlpha(0);
  setHitTestable(false);
  Listener fn = handler ? std::move(handler) : Listener([](Event&) { return true; });
  addEventListener(QStringLiteral("touch"), fn);
  addEventListener(QStringLiteral("tap"), fn);
}

void ModalLayer::enable() { setHitTestable(true); }
void ModalLayer::disable() { setHitTestable(false); }
void ModalLayer::destroy() { removeSelf(); }

ModalLayer* newModalLayer(Group* parent, Listener handler) {
  return new ModalLayer(stageOr(parent), std::move(handler));
}

void makeItModal(DisplayObject* object) {
  if (!object) return;
  object->addEventListener(QStringLiteral("touch"), [](Event&) { return true; });
  object->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });
}

// --- Text fitting ---------------------------------------------------------------

namespace {
// The size that lowering the font one point at a time while the text is over the limit
// ends at, found without laying the text out at every point between: each new size costs
// a font of its own (a font-database look-up, then its first shaping). A text's extent
// grows about in proportion to its size, so the first try is that proportion, then whole
// points up or down to the largest that fits.
double shrinkWhile(Text* text, double max, double (DisplayObject::*extent)() const) {
  if (!text) return 0;
  const double start = text->fontSize();
  const auto over = [&] { return (text->*extent)() > max; };
  const auto at = [&](int lowered) { return std::max(1.0, start - lowered); };
  const double got = (text->*extent)();
  if (got <= max || start <= 1) return start;
  // Lowered by `lowered` points from the start; at(lowered - 1) is known to be over.
  int lowered = max > 0 ? std::max(1, int(std::ceil(start - start * max / got))) : 1;
  text->setFontSize(at(lowered));
  if (!over()) {
    // Back up while a point more still fits.
    while (lowered > 1) {
      text->setFontSize(at(lowered - 1));
      if (over()) {
        text->setFontSize(at(lowered));
        break;
      }
      --lowered;
    }
    return text->fontSize();
  }
  while (over() && text->fontSize() > 1) text->setFontSize(at(++lowered));
  return text->fontSize();
}
}  // namespace

double stringFontSize(Text* text, double maxHeight) { return shrinkWhile(text, maxHeight, &DisplayObject::height); }

double stringFontSizeFromWidth(Text* text, double maxWidth) {
  return shrinkWhile(text, maxWidth, &DisplayObject::width);
}

namespace {
QHash<QString, TextFit>& textFits() {
  static QHash<QString, TextFit> fits;
  return fits;
}
}  // namespace

const TextFit& fitText(const TextOptions& o, FitLimit limit, double max) {
  // Everything the layout reads but the position, and the limit.
  const QString key = QStringList{o.text,
                                  o.font,
                                  QString::number(o.fontSize),
                                  QString::number(o.width),
                                  QString::number(o.height),
                                  QString::number(int(o.align)),
                                  QString::number(int(limit)),
                                  QString::number(max)}
                          .join(QChar(0x1f));
  auto it = textFits().find(key);
  if (it != textFits().end()) return it.value();
  // Fitted on a text of its own, off the display, by the same steps as a shown one.
  Text scratch(nullptr, o);
  TextFit fit;
  fit.width = scratch.width();
  fit.height = scratch.height();
  fit.fontSize = limit == FitLimit::Height ? stringFontSize(&scratch, max) : stringFontSizeFromWidth(&scratch, max);
  return textFits().insert(key, fit).value();
}

void forgetTextFits() { textFits().clear(); }

namespace {
struct StudyFontsWarmed {
  bool queued = false;
};
}  // namespace

double urduFontSize(const TextOptions& o, const TextFit& fit) {
  const bool oneLine = o.width <= 0 || Text::measure(o.text, o.font, o.fontSize).width() <= o.width;
  return oneLine ? o.fontSize : fit.fontSize;
}

void showTickBox(RoundedRect* square, bool ticked) {
  if (!square) return;
  square->setFill(ticked ? COLORS.red : COLORS.brightSkin);
  square->setStroke(COLORS.red, 1.5);
}

void warmStudyFonts() {
  bool& queued = app().featureState<StudyFontsWarmed>().queued;
  if (queued) return;
  queued = true;
  const AppState& a = app();
  // The Urdu font costs the most: loading it, then its first shaping and ink, in frames of
  // their own.
  const QString urdu = QStringLiteral("\u062C\u0632\u06CC\u0631\u06C1");
  const QString latin = QStringLiteral("Question 1/25 Tap to flip. Swipe for next card");
  const std::vector<std::tuple<QString, double, QString>> steps{
      {a.FONT_Urdu, 20, QString()}, {a.FONT_Urdu, 20, urdu}, {a.FONT1, 20, latin},
      {a.FONT1, 16, latin},         {a.FONT1, 13, latin},    {a.FONT1, 12, latin},
      {a.FONT1, 11, latin},         {a.FONT1, 10, latin},    {a.FONT2, 16, latin}};
  Runtime& rt = Runtime::instance();
  for (const auto& [font, size, sample] : steps)
    rt.callWhenIdle([font, size, sample] { Text::warm(font, size, sample); });
}

// --- Sliding panel --------------------------------------------------------------

Panel::Panel(Group* parent, const PanelOptions& options) : Group(parent), options_(options) {
  const AppState& a = app();
  const bool across = options_.location == QLatin1String("left") || options_.location == QLatin1String("right");
  if (!options_.width) options_.width = across ? 0.33 * a.W : a.W;
  if (!options_.height) options_.height = across ? a.H : 0.33 * a.H;
  if (!options_.onCall) options_.onCall = [](bool) { print(QStringLiteral("Function not working yet")); };
  name = QStringLiteral("panel");

  backdrop_ = new Rect(this, a.w, a.h, a.W, a.H);
  backdrop_->setFill(Color(0, 0, 0, 0.6));
  backdrop_->hide();
  // Swallows every touch while shown; a touch that ends on it closes the panel, on the
  // next frame, so the tap of that same touch is swallowed too.
  backdrop_->addEventListener(QStringLiteral("touch"), [this](Event& e) {
    if (e.phase == TouchPhase::Ended && shown_) {
      QPointer<Panel> self(this);
      Runtime::instance().callLater([self] {
        if (self) self->hide();
      });
    }
    return true;
  });
  backdrop_->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });

  body_ = new Container(this, *options_.width, *options_.height);
  const QPointF p = hiddenPosition();
  body_->setPosition(p.x(), p.y());
}

QPointF Panel::hiddenPosition() const {
  const AppState& a = app();
  const double w = *options_.width, h = *options_.height;
  if (options_.location == QLatin1String("bottom")) return {a.w, a.H + h / 2};
  if (options_.location == QLatin1String("left")) return {-w / 2, a.h};
  if (options_.location == QLatin1String("right")) return {a.W + w / 2, a.h};
  return {a.w, -h / 2};
}

QPointF Panel::shownPosition() const {
  const AppState& a = app();
  const double w = *options_.width, h = *options_.height;
  if (options_.location == QLatin1String("bottom")) return {a.w, a.H - h / 2};
  if (options_.location == QLatin1String("left")) return {w / 2, a.h};
  if (options_.location == QLatin1String("right")) return {a.W - w / 2, a.h};
  return {a.w, h / 2};
}

void Panel::slide(QPointF to, Easing easing) {
  transition::cancel(slide_);
  Tween t;
  t.x = to.x();
  t.y = to.y();
  t.time = options_.speed;
  t.easing = easing;
  slide_ = transition::to(body_, t);
}

void Panel::show() {
  if (shown_) return;
  shown_ = true;
  options_.onCall(false);
  // The back key closes the panel while it is open.
  saved_ = app().globalBackButton;
  QPointer<Panel> self(this);
  ownClose_ = BackAction([self] {
    if (self) self->hide();
  });
  app().globalBackButton = ownClose_;
  toFront();
  slide(shownPosition(), options_.inEasing);
  backdrop_->show();
}

void Panel::hide() {
  // Only an open panel gives the back key back, so a second hide cannot put back an
  // action that is no longer current.
  if (!shown_) return;
  shown_ = false;
  // A top bar that bound the key while the panel was open keeps it: what was saved is older
  // than that binding (an empty slot, when the panel opened before the bar had bound it).
  if (app().globalBackButton == ownClose_) app().globalBackButton = saved_;
  saved_ = nullptr;
  ownClose_ = nullptr;
  options_.onCall(true);
  slide(hiddenPosition(), options_.outEasing);
  backdrop_->hide();
}

Panel* newPanel(const PanelOptions& options, Group* parent) { return new Panel(stageOr(parent), options); }

// --- Pictures and the screen ----------------------------------------------------

std::pair<double, double> scalingPorperties(double width, double height, double boxWidth, double boxHeight,
                                            bool enlarge) {
  if (width <= 0 || height <= 0) return {0, 0};
  double s = boxHeight / height;
  if (width * s > boxWidth) s = boxWidth / width;
  if (!enlarge && s > 1) return {200, 200};
  return {width * s, height * s};
}

void fitImage(DisplayObject* picture, double boxWidth, double boxHeight, bool enlarge) {
  if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
  double s = boxHeight / picture->height();
  if (picture->width() * s > boxWidth) s = boxWidth / picture->width();
  if (!enlarge && s > 1) return;
  picture->setScales(s, s);
}

QString shareFileName(const QString& file) {
  return storage::userFolderName(QStringLiteral("varnelle-share")) + QLatin1Char('/') + file;
}

QString shareFilePath(const QString& file) { return storage::pathForFile(shareFileName(file), Folder::Temporary); }

void captureScreen(const CaptureBounds& bounds) {
  const AppState& a = app();
  const double x0 = bounds.xMin.value_or(0), x1 = bounds.xMax.value_or(a.W);
  const double y0 = bounds.yMin.value_or(0), y1 = bounds.yMax.value_or(0.6 * a.H);
  const QString path = shareFilePath(QStringLiteral("Screen_Captured.png"));
  if (!storage::makePrivateDir(QFileInfo(path).path())) {
    print(QStringLiteral("the screen capture has no private folder"));
    return;
  }
  if (!Runtime::instance().captureRegionToFile(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), path))
    print(QStringLiteral("the screen capture could not be saved"));
}

PixmapObject* screenShotWithEffect(const QString& effect) {
  const AppState& a = app();
  Runtime& rt = Runtime::instance();
  // The copy is taken at content resolution, one pixel a unit; a blurred picture gains
  // nothing from more pixels.
  QImage copy = rt.renderRegion(QRectF(0, 0, a.W, a.H))
                    .scaled(QSize(int(a.W), int(std::lround(a.H))), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (effect == QLatin1String("blurGaussian")) copy = gaussianBlur(copy, 20, 140, 20, 140);
  auto* picture = new PixmapObject(rt.stage(), QPixmap::fromImage(copy), a.W, a.H);
  picture->setPosition(a.w, a.h);
  picture->name = QStringLiteral("screenShot");
  return picture;
}

// --- Small routines -------------------------------------------------------------

void cancelTrans(TweenHandle& trans) {
  if (transition::isActive(trans)) transition::cancel(trans);
  trans.reset();
}

void cancelTimer(TimerHandle& timer) {
  if (timer::isActive(timer)) timer::cancel(timer);
  timer.reset();
}

QVariant copyTable(const QVariant& table) {
  // Qt's maps and lists copy on write, so the copy and the original never change each
  // other at any depth; objects they hold (pointers) stay shared.
  const int type = table.typeId();
  return type == QMetaType::QVariantMap || type == QMetaType::QVariantList ? table : QVariant();
}

std::optional<double> textFieldHeightMargine(std::optional<double> height, std::optional<double> margin) {
  if (device().isAndroid) {
    if (height) return *height + 12;
    if (margin) return 1.0;
    return std::nullopt;
  }
  return height ? height : margin;
}

}  // namespace varnelle::utils
