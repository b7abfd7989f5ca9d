/*
 * Lets the user place a photo behind a square frame and saves the framed part as a temporary PNG.
 * create() stacks the layers, show() turns multitouch on and attaches the touch handler, and
 * hide() undoes the gesture and the multitouch. The picture object itself holds the current
 * position, scale and rotation; placement() turns them into the numbers pictureCrop::crop() takes.
 * Each way out runs through finish(), which leaves its result in app().isFromCrop and closes the
 * overlay.
 */
#include "screens/Crop.h"

#include <QBuffer>

#include <cmath>

#include "app.h"
#include "platform/composer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kMask = QStringLiteral("assets/masks/newMaska.png");

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// A picture button whose face is 70% opaque while pressed.
utils::TouchButton* pictureButton(Group* parent, const QString& id, const QString& file, double w, double h) {
  auto* b = new utils::TouchButton(parent);
  b->id = id;
  b->name = id;
  auto* normal = new Image(b, file, Folder::Resource, w, h);
  auto* over = new Image(b, file, Folder::Resource, w, h);
  over->setAlpha(0.7);
  over->hide();
  b->defaultFace = normal;
  b->overFace = over;
  b->listenToTouches();
  return b;
}
}  // namespace

void Crop::registerScreen() {
  composer::registerScene(screens::crop, [] { return new Crop; });
}

void Crop::create(const SceneEvent& e) {
  const AppState& a = app();
  photo = e.params.value(QStringLiteral("img")).value<QImage>();
  auto* bg = new Image(view, QStringLiteral("assets/images/bg.png"), Folder::Resource, 360, 570);
  bg->setPosition(a.w, a.h);
  // Keeps touches beside the photo from reaching the form under the overlay.
  utils::makeItModal(bg);

  cropGroup = new Group(view);
  // Shows through wherever the photo does not cover the frame.
  auto* white = new Rect(cropGroup, a.w, a.h, pictureCrop::frameSize, pictureCrop::frameSize);
  white->setFill(Color(1, 1, 1));
  const pictureCrop::Placement start = pictureCrop::initialPlacement(photo.width(), photo.height());
  picture = new PixmapObject(cropGroup, QPixmap::fromImage(photo), start.width, start.height);
  picture->name = QStringLiteral("cropPicture");
  picture->setPosition(a.w, a.h);
  picture->setHitTestable(true);
  // Order matters: the frame and its panels must lie over the photo, and the bar and buttons over
  // the panels.
  buildFrame();
  buildButtons();
}

void Crop::buildFrame() {
  const AppState& a = app();
  const double f = pictureCrop::frameSize;
  auto* frame = new Image(view, QStringLiteral("assets/images/CropScene/crop_areaa.png"), Folder::Resource, f, f);
  frame->setPosition(a.w, a.h);
  // The panels leave just the frame square clear. With H = 480 and a frame of 320 each band is 80
  // high, centred at 40 and 440; the side panels touch the frame's edges and reach 100 outward.
  const double band = (a.H - f) / 2;
  const Color grey(0.85, 0.85, 0.85);
  Rect* panels[] = {new Rect(view, a.w, band / 2, a.W, band), new Rect(view, a.w, a.H - band / 2, a.W, band),
                    new Rect(view, a.w - f / 2 - 50, a.h, 100, f), new Rect(view, a.w + f / 2 + 50, a.h, 100, f)};
  for (Rect* r : panels) {
    r->setFill(grey);
    r->setAlpha(0.8);
  }
}

void Crop::buildButtons() {
  const AppState& a = app();
  QPointer<Crop> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Crop");
  no.button.hide = true;
  no.button.onRelease = [self](Event&) {
    if (self) self->finish(QStringLiteral("back"));
    return true;
  };
  bar = NavBar::create(view, no);

  auto* strip = new Rect(view, a.w, a.H - 25, a.W, 50);
  strip->setFill(Color(0, 0, 0, 0.5));
  // A touch between the buttons stops here and does not drag the photo below.
  utils::makeItModal(strip);
  auto* crop = pictureButton(view, QStringLiteral("Crop"), QStringLiteral("assets/images/CropScene/crop.png"), 34, 34);
  crop->setPosition(a.w, a.H - 25);
  auto* cross =
      pictureButton(view, QStringLiteral("Cross"), QStringLiteral("assets/images/CropScene/cross.png"), 24, 24);
  cross->setPosition(24 + 12, a.H - 25);
  auto* rotate =
      pictureButton(view, QStringLiteral("Rotate"), QStringLiteral("assets/images/CropScene/rotate.png"), 29, 33);
  rotate->setPosition(a.W - 29 - 14.5, a.H - 25);
  crop->onRelease = [self](Event&) {
    if (self) self->finish(QStringLiteral("Crop"));
    return true;
  };
  cross->onRelease = [self](Event&) {
    if (self) self->finish(QStringLiteral("Cross"));
    return true;
  };
  rotate->onRelease = [self](Event&) {
    // The remainder keeps the angle below 360: 270 + 90 gives 0.
    if (self && self->picture) self->picture->setRotation(std::fmod(self->picture->rotation() + 90, 360));
    return true;
  };
}

void Crop::show(const SceneEvent& e) {
  if (e.phase != ScenePhase::Did) return;
  // Multitouch is a setting of the whole runtime, so hide() must switch it off for the other
  // screens.
  Runtime::instance().setMultitouch(true);
  QPointer<Crop> self(this);
  if (picture)
    picture->addEventListener(QStringLiteral("touch"), [self](Event& ev) { return self ? self->onTouch(ev) : true; });
  if (device().isSimulator) {
    TextOptions to;
    to.text = QStringLiteral("Multitouch not supported on Simulator!");
    to.font = QStringLiteral("Verdana-Bold");
    to.fontSize = 14;
    to.align = Align::Center;
    auto* t = new Text(view, to);
    t->setTextColor(Color(1, 1, 0));
    t->setPosition(app().w, app().h);
  }
}

void Crop::hide(const SceneEvent& e) {
  if (e.phase != ScenePhase::Will) return;
  // Left in the middle of a drag, the picture would otherwise keep the focus of all touches.
  endGesture();
  Runtime::instance().setMultitouch(false);
}

// Offsets are measured from the screen's centre, where the frame lies: a photo dragged to a.w + 12
// has dx = 12. xScale() stands for both axes, since a pinch multiplies them by the same ratio.
pictureCrop::Placement Crop::placement() const {
  pictureCrop::Placement p = pictureCrop::initialPlacement(photo.width(), photo.height());
  if (!picture) return p;
  p.dx = picture->x() - app().w;
  p.dy = picture->y() - app().h;
  p.scale = picture->xScale();
  p.rotation = picture->rotation();
  return p;
}

// --- The gesture --------------------------------------------------------------

bool Crop::onTouch(Event& e) {
  if (!picture) return true;
  // Finds the first recorded finger, in id order, that is not `id`.
  auto other = [this](int id) -> const Touch* {
    for (const auto& [k, t] : touches_)
      if (k != id) return &t;
    return nullptr;
  };
  switch (e.phase) {
    case TouchPhase::Began: {
      // A drag is reckoned from where the photo stood when the finger came down.
      startX_ = picture->x();
      startY_ = picture->y();
      // The first finger takes the focus for all touches and starts with an empty map, so nothing
      // of an earlier gesture counts.
      if (!focus_) {
        focus_ = true;
        Runtime::instance().setFocusForAll(picture);
        touches_.clear();
      } else if (!pinching_ && touches_.size() + 1 >= 2) {
        // The new finger is not in the map until the end of this case, so one recorded touch
        // already makes a pair.
        if (const Touch* o = other(e.id)) {
          const double d = distance(o->x, o->y, e.x, e.y);
          // startDistance_ is a divisor later on, so two fingers on one point start no pinch.
          if (d > 0) {
            pinching_ = true;
            startDistance_ = d;
            startXScale_ = picture->xScale();
            startYScale_ = picture->yScale();
          }
        }
      }
      touches_[e.id] = {e.x, e.y};
      break;
    }
    case TouchPhase::Moved:
      if (!focus_) break;
      if (pinching_ && touches_.size() >= 2) {
        if (const Touch* o = other(e.id)) {
          // Measured against the pinch's start, not the last move, so rounding does not add up:
          // fingers going from 100 to 150 apart take a scale of 1.2 to 1.8.
          const double ratio = distance(o->x, o->y, e.x, e.y) / startDistance_;
          // Only the fingers' distance counts: a pinch never turns the photo (the Rotate
          // button does), so the few degrees two fingers drift by cannot skew a crop.
          if (ratio > 0) picture->setScales(startXScale_ * ratio, startYScale_ * ratio);
        }
      } else if (!pinching_ && touches_.count(e.id)) {
        // Start plus the finger's whole travel: a photo at 160 and a finger gone from 50 to 70
        // give 180.
        picture->setPosition(startX_ + (e.x - e.xStart), startY_ + (e.y - e.yStart));
      }
      if (touches_.count(e.id)) touches_[e.id] = {e.x, e.y};
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (!focus_) break;
      touches_.erase(e.id);
      // Lifting one finger ends the gesture for all. A finger still down moves nothing until a new
      // touch begins, so the photo does not jump from pinch to drag.
      endGesture();
      break;
    default:
      break;
  }
  return true;
}

// Shared by a lifted finger, hide() and finish(). The focus is given back only if it was taken,
// and only while the runtime still exists; a second call finds focus_ false and leaves the runtime
// alone.
void Crop::endGesture() {
  if (focus_ && Runtime::exists()) Runtime::instance().setFocusForAll(nullptr);
  focus_ = false;
  pinching_ = false;
  startDistance_ = 0;
  touches_.clear();
}

// --- The endings --------------------------------------------------------------

void Crop::finish(const QString& result) {
  // A second press while the overlay closes is ignored. closing_ is set only near the end, so
  // after a failed save the user can press again.
  if (closing_) return;
  endGesture();
  AppState& a = app();
  if (result == QLatin1String("Crop")) {
    const QImage mask = decodePicture(storage::pathForFile(kMask, Folder::Resource));
    const QImage framed = pictureCrop::crop(photo, placement(), mask, Runtime::instance().pixelsPerUnit());
    // The number is only tried here and stored once the file is written: with the counter at 3 a
    // failed save leaves it at 3, and the next try uses 4 again.
    const int n = a.isFromCropCounter + 1;
    const QString path = storage::pathForFile(pictureCrop::temporaryPictureName(n), Folder::Documents);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first; if that fails, the write is not attempted and no file is
    // touched.
    if (!framed.save(&buffer, "PNG") || !storage::writeFileAtomically(path, png)) {
      // Nothing was made: the form keeps the picture it shows.
      print(QStringLiteral("Crop: the picture could not be saved as %1").arg(path));
      utils::showCustomAlert(QStringLiteral("Varnelle"), QStringLiteral("The picture could not be saved."),
                             QStringList{QStringLiteral("OK")});
      return;
    }
    a.isFromCropCounter = n;
    // Drops any image remembered under this name, so the form does not get an older picture.
    Image::forget(pictureCrop::temporaryPictureName(n), Folder::Documents);
    // The saved picture takes the photo's place while the overlay goes.
    if (picture) picture->hide();
    auto* shot = new PixmapObject(view, QPixmap::fromImage(framed), pictureCrop::frameSize, pictureCrop::frameSize);
    shot->setPosition(a.w, a.h);
  }
  closing_ = true;
  // Set before the overlay is hidden, so that the result is there when the form looks for it.
  a.isFromCrop = result;
  composer::hideOverlay(Effect::Fade, 0);
}

}  // namespace varnelle
