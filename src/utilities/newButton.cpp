/*
 * Builds a push button from two complete faces, normal and pressed, stacked in one group with the
 * pressed one hidden at first. The create function settles width and colours, lets face draw each
 * one, and stores the labels and rectangles in the Button. The text methods use those label
 * pointers, which are null in a Button constructed without create.
 */
#include "utilities/newButton.h"

#include "app.h"
#include "utilities/colors.h"

namespace varnelle::newButton {
using namespace platform;

namespace {
constexpr double kCornerRadius = 6;

Group* face(Button* b, const Options& o, double w, const Paint& fill, const Color& labelColor, RoundedRect** rectOut,
            Text** labelOut) {
  auto* g = new Group(b);
  auto* r = new RoundedRect(g, 0, 0, w, o.height, kCornerRadius);
  r->setFill(fill);
  // A text-only button keeps its rectangle for touches but lets only the label show.
  if (o.isLableButton) r->setAlpha(0.01);
  TextOptions to;
  to.text = o.label;
  to.font = o.font.isEmpty() ? app().FONT1 : o.font;
  to.fontSize = o.fontSize;
  auto* t = new Text(g, to);
  t->setTextColor(labelColor);
  *rectOut = r;
  *labelOut = t;
  return g;
}
}  // namespace

Button* create(Group* parent, const Options& o) {
  // Without a width the button takes nine tenths of the app's width: 288 when W is 320.
  const double w = o.width.value_or(0.9 * app().W);
  Color labelDefault = o.labelColorDefault.value_or(COLORS.skin);
  Color labelOver = o.labelColorOver.value_or(COLORS.skin);
  // A text-only button ignores the caller's label colours; this has to come after the defaults
  // above to win.
  if (o.isLableButton) {
    labelDefault = COLORS.red;
    labelOver = COLORS.blue;
  }
  auto* b = new Button(parent);
  b->name = QStringLiteral("button");
  b->id = o.id;
  b->defaultFace = face(b, o, w, o.fillColorDefault.value_or(Paint::solid(COLORS.red)), labelDefault, &b->defaultRect,
                        &b->defaultLabel);
  b->overFace =
      face(b, o, w, o.fillColorOver.value_or(Paint::solid(COLORS.blue)), labelOver, &b->overRect, &b->overLabel);
  b->overFace->hide();
  b->onPress = o.onPress;
  b->onDrag = o.onDrag;
  b->onRelease = o.onRelease;
  b->onEvent = o.onEvent;
  b->listenToTouches();
  return b;
}

void Button::setText(const QString& text) {
  defaultLabel->setText(text);
  overLabel->setText(text);
}

void Button::setTextColor(const Color& color) { defaultLabel->setTextColor(color); }

QString Button::text() const { return defaultLabel->text(); }

}  // namespace varnelle::newButton
