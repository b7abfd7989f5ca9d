#pragma once
// What the lesson and chapter pickers share: the scroll view under the top bar, the
// two-column grid of round buttons with their rings and labels, the tap that a scroll
// takes over, the touch blocker and the ring's turn.
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "platform/display.h"
#include "platform/transition.h"
#include "platform/widget.h"

namespace varnelle {
class NavBar;
}

namespace varnelle::pickerGrid {

// What a picker stands in: in the challenge chain first the app's background over the
// whole screen (it hides the friend list); then the scroll view and the top bar with the
// title, whose back button (and the back key) runs `back`.
struct Frame {
  NavBar* bar = nullptr;
  platform::widget::ScrollView* scroll = nullptr;
};
Frame newFrame(platform::Group* view, const QString& title, bool challengeChain, std::function<void()> back);

// The next screen in the challenge chain: a modal overlay in the picker's place with the
// same parameter record (elsewhere the next screen is a forward move).
void openInChain(const QString& screen, const QVariantMap& params);

// From 38 units down to the bottom, 38 units of room below the last row, no background.
platform::widget::ScrollView* newScroll(platform::Group* view);

// The centre of item i (0, 1, …) in the scroll view: odd numbers (i even) left at 25 % of
// the width, even numbers right at 75 %, rows 22 % of the content height apart from 12 %.
QPointF cellCentre(int index);

struct Cell {
  platform::Group* group = nullptr;   // at the cell's centre
  platform::Image* ring = nullptr;    // the 74 × 74 ring, when asked for
  platform::Image* button = nullptr;  // 66 × 66
  platform::Text* label = nullptr;    // below the button
};
// The items of one cell. The ring (or whatever the caller puts there) lies under the button.
Cell newCell(platform::widget::ScrollView* scroll, int index, const QString& buttonFile, bool withRing,
             const QString& label);

// Calls onTap when a touch that began on the object ends on it; a vertical move of more
// than 10 units before that hands the touch to the scroll view, and nothing is chosen.
// pressed, when given, hears when the touch is held on the object and when it is not any more.
void onTap(platform::DisplayObject* object, platform::widget::ScrollView* scroll, std::function<void()> onTap,
           std::function<void(bool held)> pressed = {});

// A full-screen invisible layer that swallows every touch, laid over the view.
platform::DisplayObject* newBlocker(platform::Group* view);

// Turns the ring half a turn, in-out cubic, then calls done (if the ring is still there).
platform::TweenHandle turnRing(platform::DisplayObject* ring, double ms, std::function<void()> done);

// A choice on a picker: the blocker over the view, then the ring's turn, then the step
// that goes on with the choice. The back key still works while the ring turns, so the
// picker ends the choice when it is left: a turn that ends after that opens nothing.
class Choice {
 public:
  Choice() = default;
  Choice(const Choice&) = delete;
  Choice& operator=(const Choice&) = delete;
  ~Choice() { leave(); }
  // A choice is under way (or has opened the next screen): the picker takes no taps.
  bool active() const { return !blocker_.isNull(); }
  void start(platform::Group* view, platform::DisplayObject* ring, double ms, std::function<void()> done);
  // The ring turns straight back and the blocker goes: the picker takes taps again.
  void undo(platform::DisplayObject* ring);
  // The picker is left: a turn still running ends without its step.
  void leave();

 private:
  QPointer<platform::DisplayObject> blocker_;
  platform::TweenHandle turn_;
  bool left_ = false;
};

}  // namespace varnelle::pickerGrid
