/*
 * Moves a content group inside a fixed view, driven by a drag or by a direct call. A drag begins
 * by storing where the finger and the content stood; each later move works out the content's place
 * from that pair, limits it through clamp() and reports it to the "scroll" listeners. takeFocus()
 * enters the same path in the middle of a touch, with the touch's start as the grab point.
 */
#include "platform/widget.h"

#include <algorithm>

#include "platform/runtime.h"

namespace platform::widget {

ScrollView::ScrollView(Group* parent, const ScrollViewOptions& o) : Container(parent, 0, 0), options_(o) {
  const Runtime& rt = Runtime::instance();
  const double w = o.width > 0 ? o.width : rt.contentWidth() - o.left;
  const double h = o.height > 0 ? o.height : rt.contentHeight() - o.top;
  setSize(w, h);
  setAnchor(0, 0);
  setPosition(o.left, o.top);
  setFill(o.hideBackground ? Paint::none() : Paint::solid(o.backgroundColor));
  // An empty stretch of the view still takes the finger.
  setHitTestable(true);
  addEventListener(QStringLiteral("touch"), [this](Event& e) { return onTouch(e); });
}

QPointF ScrollView::contentPosition() const { return content()->pos(); }

double ScrollView::scrollWidth() const { return std::max(width(), content()->childrenBoundingRect().right()); }

double ScrollView::scrollHeight() const {
  return std::max(height(), content()->childrenBoundingRect().bottom() + options_.bottomPadding);
}

// Offsets run from 0 down to view size minus content size. With a view 400 high and a scrollHeight
// of 1000, minY is -600: a wanted -700 becomes -600 and a wanted 20 becomes 0. Content that fits
// gives a minimum of 0, so it cannot move.
QPointF ScrollView::clamp(QPointF p) const {
  const double minX = std::min(0.0, width() - scrollWidth());
  const double minY = std::min(0.0, height() - scrollHeight());
  p.setX(options_.horizontalScrollDisabled ? 0 : std::clamp(p.x(), minX, 0.0));
  p.setY(options_.verticalScrollDisabled ? 0 : std::clamp(p.y(), minY, 0.0));
  return p;
}

void ScrollView::scrollToPosition(double x, double y) { moveContent(QPointF(x, y)); }

void ScrollView::moveContent(QPointF wanted) {
  const QPointF before = contentPosition();
  content()->setPos(clamp(wanted));
  if (!hasListener(QStringLiteral("scroll"))) return;
  Event moved;
  moved.name = QStringLiteral("scroll");
  moved.phase = TouchPhase::Moved;
  moved.target = this;
  const double lowest = std::min(0.0, height() - scrollHeight());
  // Judged by the wanted offset, not the clamped one. At a lowest of -600, a pull to -650 leaves
  // the content at -600 yet counts as upward, so limitReached is true.
  const bool up = wanted.y() < before.y() || wanted.y() < lowest;
  moved.data = {{QStringLiteral("limitReached"), up && contentPosition().y() <= lowest},
                {QStringLiteral("y"), contentPosition().y()}};
  dispatchEvent(moved);
}

// The distance covered before the hand-over is applied at once: a touch begun at y 300 and now at
// 280 moves content from 0 to -20. dragging_ must be set before onTouch(), which otherwise ignores
// the move.
void ScrollView::takeFocus(const Event& e) {
  Runtime::instance().setFocus(this, e.id);
  dragging_ = true;
  grabTouch_ = QPointF(e.xStart, e.yStart);
  grabContent_ = contentPosition();
  Event moved = e;
  moved.phase = TouchPhase::Moved;
  moved.target = this;
  onTouch(moved);
}

bool ScrollView::onTouch(Event& e) {
  if (e.phase == TouchPhase::Began) {
    Runtime::instance().setFocus(this, e.id);
    dragging_ = true;
    grabTouch_ = QPointF(e.x, e.y);
    grabContent_ = contentPosition();
    return true;
  }
  if (!dragging_) return false;
  if (e.phase == TouchPhase::Moved) {
    // The move is still consumed and the grab points stay as they were, so the drag goes on if the
    // view is unlocked.
    if (locked_) return true;
    // Counted from the grab point and not from the last event, so a finger that overshoots a limit
    // must come back by the overshoot before the content follows again.
    moveContent(grabContent_ + QPointF(e.x, e.y) - grabTouch_);
  } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
    dragging_ = false;
    Runtime::instance().setFocus(nullptr, e.id);
  }
  return true;
}

ScrollView* newScrollView(Group* parent, const ScrollViewOptions& options) { return new ScrollView(parent, options); }

}  // namespace platform::widget
