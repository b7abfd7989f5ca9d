/*
 * Builds the rows of a friend list and turns touches on them into taps, swipes or scrolling.
 * Pictures and names are first taken from JSON records with fallbacks, then newRow assembles box,
 * avatar, label and an invisible touch area, which onGesture listens on. newList supplies the
 * scroll view that onGesture can hand a touch to, and rowPosition and nearView share the same row
 * spacing when called with kRowPitch.
 */
#include "modules/friendRows.h"

#include <algorithm>
#include <cmath>

#include "app.h"
#include "platform/runtime.h"
#include "utilities/colors.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle::friendRows {
using namespace platform;

namespace {
// A touch that travels this far sideways is a swipe; this far up or down, a scroll.
constexpr double kSwipe = 30;
constexpr double kScroll = 10;
constexpr double kAvatarScale = 0.45;
}  // namespace

// Missing or wrongly typed fields read as empty, and an empty name or a photo tag that is not a
// number leaves the default of Picture in place.
Picture userPicture(const QJsonObject& record) {
  Picture p;
  const QJsonObject image = record.value(QStringLiteral("image")).toObject();
  p.url = image.value(QStringLiteral("url")).toString();
  const QString name = image.value(QStringLiteral("name")).toString();
  if (!name.isEmpty()) p.name = name;
  const QJsonValue tag = record.value(QStringLiteral("photoTag"));
  if (tag.isDouble()) p.photoTag = tag.toInt();
  return p;
}

Picture ownPicture() {
  const Skylet* parse = app().parse;
  const QJsonObject image = parse->getUserImage();
  Picture p;
  p.url = image.value(QStringLiteral("url")).toString();
  const QString file = image.value(QStringLiteral("name")).toString();
  p.name = file.isEmpty() ? QStringLiteral("userPicture.png") : file;
  p.photoTag = parse->getUserPhotoTag();
  return p;
}

// The order of the fields is their priority: the first one holding a non-empty string wins, cut to
// maxBytes. The fallback is returned uncut.
QString nameOf(const QJsonObject& record, std::initializer_list<const char*> fields, const QString& fallback,
               int maxBytes) {
  for (const char* f : fields) {
    const QString text = record.value(QLatin1String(f)).toString();
    if (!text.isEmpty()) return utils::trimText(text, maxBytes);
  }
  return fallback;
}

TransparentButton* newBox(Group* parent, const Color& fill) {
  TransparentButton::Options o;
  o.width = app().W;
  o.height = kBoxHeight;
  o.gradient = Paint::solid(fill);
  auto* box = TransparentButton::create(parent, o);
  box->setBackgroundColor(fill);
  return box;
}

CircledAvatar* newAvatar(Group* parent, const Picture& picture) {
  CircledAvatar::PhotoOptions po;
  po.scale = kAvatarScale;
  po.fileURL = picture.url;
  po.photoName = picture.name;
  po.photoTag = picture.photoTag;
  po.size = 118;
  return CircledAvatar::create(parent, {}, po);
}

// The parts are laid out around the row's own centre, so offsets from the left edge start at -a.w;
// rowPosition puts that centre at x = a.w.
Row* newRow(Group* parent, const QString& name, const Picture& picture) {
  const AppState& a = app();
  auto* row = new Row(parent);
  row->box = newBox(row, kRowColour);
  row->avatar = newAvatar(row, picture);
  row->avatar->setPosition(-a.w + 35, 0);
  TextOptions to;
  to.text = name;
  to.font = a.FONT2;
  to.fontSize = 16;
  to.align = Align::Left;
  row->label = new Text(row, to);
  row->label->setAnchor(0, 0.5);
  row->label->setTextColor(COLORS.red);
  row->label->setPosition(-a.w + 70, 0);
  utils::stringFontSize(row->label, 50);
  row->touchArea = newTouchArea(row, 0, 0, a.W, kBoxHeight);
  return row;
}

void onGesture(Row* row, widget::ScrollView* scroll, std::function<void(Gesture)> handler) {
  QPointer<widget::ScrollView> view(scroll);
  DisplayObject* area = row->touchArea;
  // Shared because the listener captures by value and has to keep this flag from one event to the
  // next.
  auto holding = std::make_shared<bool>(false);
  area->addEventListener(QStringLiteral("touch"), [area, view, holding, handler](Event& e) {
    Runtime& rt = Runtime::instance();
    if (e.phase == TouchPhase::Began) {
      rt.setFocus(area, e.id);
      *holding = true;
      return true;
    }
    // A touch that did not begin here, or was already given to the list, is left unhandled.
    if (!*holding) return false;
    const double dx = e.x - e.xStart, dy = e.y - e.yStart;
    if (e.phase == TouchPhase::Moved) {
      if (std::abs(dy) > kScroll && std::abs(dy) > std::abs(dx) && view) {
        *holding = false;
        // From here the list follows the finger. With the flag already cleared, a later phase of
        // the same touch that still arrives here triggers no gesture.
        view->takeFocus(e);
      }
      return true;
    }
    *holding = false;
    // Focus is released before the handler runs, and also for a cancelled touch, which reports no
    // gesture.
    rt.setFocus(nullptr, e.id);
    if (e.phase != TouchPhase::Ended || !handler) return true;
    // Moving -45 sideways is a left swipe wherever the finger ends; moving 12 is a tap, but only
    // if it ends inside the area.
    if (dx <= -kSwipe)
      handler(Gesture::SwipeLeft);
    else if (dx >= kSwipe)
      handler(Gesture::SwipeRight);
    else if (area->contentBounds().contains(QPointF(e.x, e.y)))
      handler(Gesture::Tap);
    return true;
  });
}

Rect* newTouchArea(Group* parent, double x, double y, double w, double h) {
  auto* area = new Rect(parent, x, y, w, h);
  area->setFill(Color(0, 0, 0));
  area->setAlpha(0);
  // At alpha 0 the rectangle is not visible, so it is explicitly made to take touches.
  area->setHitTestable(true);
  return area;
}

void onTap(DisplayObject* object, std::function<void()> fn) {
  object->addEventListener(QStringLiteral("touch"), [object, fn](Event& e) {
    if (e.phase == TouchPhase::Began) {
      Runtime::instance().setFocus(object, e.id);
    } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
      Runtime::instance().setFocus(nullptr, e.id);
      // Only the end point counts, not the distance travelled; lifting the finger outside the
      // object calls nothing.
      if (e.phase == TouchPhase::Ended && object->contentBounds().contains(QPointF(e.x, e.y)) && fn) fn();
    }
    return true;
  });
}

widget::ScrollView* newList(Group* parent, double top, double bottom, const QString& name) {
  widget::ScrollViewOptions o;
  o.top = top;
  o.width = app().W;
  o.height = std::max(1.0, bottom - top);
  o.bottomPadding = 10;
  o.horizontalScrollDisabled = true;
  o.hideBackground = true;
  auto* list = widget::newScrollView(parent, o);
  list->name = name;
  return list;
}

// Rows are placed by their centres, hence the half pitch: with a pitch of 60, index 0 lies at 30
// and index 2 at 150.
QPointF rowPosition(int index) { return {app().w, kRowPitch / 2 + index * kRowPitch}; }

Span nearView(const widget::ScrollView* table, int count, double pitch) {
  if (!table || count <= 0 || pitch <= 0) return {};
  // The content's y falls as the list scrolls down, so its negative is the upper visible edge.
  // With y -500, pitch 50 and height 400 the margin is 150, giving rows floor(350 / 50) = 7 to
  // ceil(1050 / 50) = 21, or to 14 when there are 15 rows.
  const double top = -table->contentPosition().y();
  const double ahead = 3 * pitch;
  return {std::max(0, int(std::floor((top - ahead) / pitch))),
          std::min(count - 1, int(std::ceil((top + table->height() + ahead) / pitch)))};
}

}  // namespace varnelle::friendRows
