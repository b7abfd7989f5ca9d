#pragma once
// Ready-made widgets: the scroll view.
#include <QPointer>

#include "platform/display.h"

namespace platform::widget {

struct ScrollViewOptions {
  double left = 0, top = 0;
  double width = 0, height = 0;  // the rest of the content area from left and top when 0
  double bottomPadding = 0;      // room below the lowest child
  bool horizontalScrollDisabled = true;
  bool verticalScrollDisabled = false;
  bool hideBackground = true;
  Color backgroundColor{1, 1, 1};
};

// A clipped area whose content moves with a dragging finger, kept within the content's
// extent. A touch that begins on a child stays the child's until the child hands it on
// with takeFocus (a drag that turned out to be a scroll). Each move of the content is told
// to the view's "scroll" listeners: `data` holds "limitReached" (true when the content
// stands at its lowest place while the finger moves it up) and "y" (its offset).
class ScrollView : public Container {
  Q_OBJECT
 public:
  ScrollView(Group* parent, const ScrollViewOptions& options);
  // Children go into the content group; its origin is the view's top-left corner.
  void insert(DisplayObject* child) { content()->insert(child); }
  // Makes the view the holder of the touch, as if it had begun on the view itself.
  void takeFocus(const Event& e);
  // The content's offset: 0 at the top, negative once scrolled down.
  QPointF contentPosition() const;
  void scrollToPosition(double x, double y);
  // How far the content reaches, padding included.
  double scrollWidth() const;
  double scrollHeight() const;
  // A locked view keeps its content where it is under a dragging finger.
  void setLocked(bool locked) { locked_ = locked; }
  bool locked() const { return locked_; }

 private:
  bool onTouch(Event& e);
  QPointF clamp(QPointF p) const;
  void moveContent(QPointF wanted);
  ScrollViewOptions options_;
  QPointF grabTouch_, grabContent_;
  bool dragging_ = false;
  bool locked_ = false;
};

ScrollView* newScrollView(Group* parent, const ScrollViewOptions& options = {});

}  // namespace platform::widget
