/*
 * Builds the parts of a picker screen and carries a choice from the tap to the next step. A picker
 * takes its scroll view and bar from newFrame, fills the scroll view through newCell and listens
 * through onTap. Choice then lays the blocker, turns the ring and runs the caller's step; the
 * blocker pointer doubles as the busy mark, so its lifetime decides whether another choice can
 * start.
 */
#include "modules/pickerGrid.h"

#include <cmath>

#include "app.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle::pickerGrid {
using namespace platform;

widget::ScrollView* newScroll(Group* view) {
  widget::ScrollViewOptions o;
  o.top = 38;
  o.width = app().W;
  o.height = app().H - 38;
  o.bottomPadding = 38;
  o.horizontalScrollDisabled = true;
  o.hideBackground = true;
  auto* scroll = widget::newScrollView(view, o);
  scroll->name = QStringLiteral("pickerScroll");
  return scroll;
}

Frame newFrame(Group* view, const QString& title, bool challengeChain, std::function<void()> back) {
  const AppState& a = app();
  if (challengeChain) {
    auto* bg = new Image(view, QStringLiteral("assets/images/bg.png"), Folder::Resource, a.W, a.H);
    bg->setAnchor(0, 0);
    bg->setPosition(0, 0);
    utils::makeItModal(bg);
  }
  // The background comes first, so that the scroll view and the bar are laid over it.
  Frame f;
  f.scroll = newScroll(view);
  NavBar::Options no;
  no.title = title;
  no.button.onRelease = [back](Event&) {
    if (back) back();
    return true;
  };
  f.bar = NavBar::create(view, no);
  return f;
}

void openInChain(const QString& screen, const QVariantMap& params) {
  composer::Options o;
  o.isModal = true;
  o.params = params;
  composer::showOverlay(screen, o);
}

// The integer division gives both items of a row the same height: index 3 is in row 1, at 0.75 W
// and 0.12 H + 0.22 H = 0.34 H.
QPointF cellCentre(int index) {
  const AppState& a = app();
  return {(index % 2 == 0 ? 0.25 : 0.75) * a.W, 0.12 * a.H + (index / 2) * 0.22 * a.H};
}

Cell newCell(widget::ScrollView* scroll, int index, const QString& buttonFile, bool withRing, const QString& label) {
  Cell c;
  c.group = new Group(nullptr);
  scroll->insert(c.group);
  const QPointF centre = cellCentre(index);
  c.group->setPosition(centre.x(), centre.y());
  if (withRing)
    c.ring = new Image(c.group, QStringLiteral("assets/images/lesson_btn_outline.png"), Folder::Resource, 74, 74);
  c.button = new Image(c.group, buttonFile, Folder::Resource, 66, 66);
  TextOptions to;
  to.text = label;
  to.font = app().FONT1;
  to.fontSize = 12;
  to.align = Align::Center;
  // Half the 74-unit ring plus 9, so the label keeps its place when the cell has no ring.
  to.y = 37 + 9;
  c.label = new Text(c.group, to);
  c.label->setTextColor(COLORS.red);
  return c;
}

void onTap(DisplayObject* object, widget::ScrollView* scroll, std::function<void()> fn,
           std::function<void(bool)> pressed) {
  QPointer<widget::ScrollView> view(scroll);
  // Shared, because the flag must outlive this call and stay the same one from touch to touch.
  auto holding = std::make_shared<bool>(false);
  object->addEventListener(QStringLiteral("touch"), [object, view, holding, fn, pressed](Event& e) {
    Runtime& rt = Runtime::instance();
    if (e.phase == TouchPhase::Began) {
      rt.setFocus(object, e.id);
      *holding = true;
      if (pressed) pressed(true);
      return true;
    }
    if (!*holding) return false;
    if (e.phase == TouchPhase::Moved) {
      // Exactly 10 units still counts as a tap. If the scroll view is gone, the object keeps the
      // touch.
      if (std::abs(e.y - e.yStart) > 10 && view) {
        *holding = false;
        if (pressed) pressed(false);
        view->takeFocus(e);
      }
      return true;
    }
    *holding = false;
    if (pressed) pressed(false);
    rt.setFocus(nullptr, e.id);
    // The focus is released and pressed(false) reported before fn runs. A touch that ends outside
    // the object, or in a phase other than Ended, chooses nothing.
    if (e.phase == TouchPhase::Ended && object->contentBounds().contains(QPointF(e.x, e.y)) && fn) fn();
    return true;
  });
}

DisplayObject* newBlocker(Group* view) {
  utils::ModalLayer* layer = utils::newModalLayer(view);
  layer->name = QStringLiteral("touchBlocker");
  layer->enable();
  layer->toFront();
  return layer;
}

TweenHandle turnRing(DisplayObject* ring, double ms, std::function<void()> done) {
  Tween t;
  t.rotation = ring->rotation() + 180;
  t.time = ms;
  t.easing = Easing::InOutCubic;
  t.onComplete = [done](DisplayObject*) {
    if (done) done();
  };
  return transition::to(ring, t);
}

void Choice::start(Group* view, DisplayObject* ring, double ms, std::function<void()> done) {
  // Once left, a Choice never starts again: nothing sets left_ back.
  if (active() || left_ || !ring) return;
  blocker_ = newBlocker(view);
  // The blocker stays after the turn, so active() holds until undo() or until the blocker is
  // destroyed.
  turn_ = turnRing(ring, ms, [this, done] {
    turn_.reset();
    if (!left_ && done) done();
  });
}

void Choice::undo(DisplayObject* ring) {
  // Takes off the half turn that turnRing added, with no animation.
  if (ring) ring->setRotation(ring->rotation() - 180);
  if (blocker_) blocker_->removeSelf();
  blocker_ = nullptr;
}

void Choice::leave() {
  left_ = true;
  transition::cancel(turn_);
  turn_.reset();
}

}  // namespace varnelle::pickerGrid
