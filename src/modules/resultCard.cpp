/*
 * Draws the result card and the buttons under it. build lays the texts out at fractions of the
 * card's height and hands back the parts a caller may need later, while addButton places buttons
 * by row number, independently of the card. Both measure from the content height.
 */
#include "modules/resultCard.h"

#include "app.h"
#include "modules/iconButton.h"
#include "utilities/colors.h"

namespace varnelle::resultCard {
using namespace platform;

namespace {
constexpr double kCardCentre = 0.33, kCardHeight = 0.44;

Text* line(Group* view, const QString& text, const QString& font, double size, double y, const Color& color) {
  TextOptions o;
  o.text = text;
  o.font = font;
  o.fontSize = size;
  o.align = Align::Center;
  auto* t = new Text(view, o);
  t->setPosition(app().w, y);
  t->setTextColor(color);
  return t;
}
}  // namespace

Card build(Group* view, const Content& c) {
  const AppState& a = app();
  Card out;
  // With a content height of 500 the card is 220 high, centred at 165, and its top is at 55.
  const double centre = kCardCentre * a.H, h = kCardHeight * a.H, top = centre - h / 2;
  out.back = new Image(view, QStringLiteral("assets/images/card.png"), Folder::Resource, 0.92 * a.W, h);
  out.back->setPosition(a.w, centre);

  line(view, QStringLiteral("You have scored"), a.FONT1, 18, top + 0.14 * h, COLORS.red);
  auto* circle = new Image(view, QStringLiteral("assets/images/lesson_btn_outline.png"), Folder::Resource, 74, 74);
  circle->setPosition(a.w, top + 0.36 * h);
  // Shares the circle's centre and is created after it, so the score is drawn on top.
  out.score = line(view, c.score, a.FONT3, c.smallScore ? 13 : 22, top + 0.36 * h, COLORS.red);
  out.score->name = QStringLiteral("score");
  line(view, c.place.isEmpty() ? QStringLiteral("In Chapter %1").arg(c.chapter) : c.place, a.FONT1, 16, top + 0.58 * h,
       COLORS.blue);
  line(view, QStringLiteral("%1 out of %2 correct choices").arg(c.correct).arg(c.outOf), a.FONT1, 16, top + 0.71 * h,
       COLORS.blue);
  // Being the last line, it can be left out without moving the others.
  if (c.showAttempts)
    line(view, QStringLiteral("No. of Attempts: %1").arg(c.attempts), a.FONT1, 16, top + 0.84 * h, COLORS.blue);

  out.share = newShareButton(view, centre + h / 2 + 28, centre + 0.6 * h);
  return out;
}

newButton::Button* addButton(Group* view, int row, const QString& label, Listener onRelease) {
  const AppState& a = app();
  newButton::Options o;
  o.id = label;
  o.label = label;
  o.onRelease = std::move(onRelease);
  auto* b = newButton::create(view, o);
  // Row 1 stands at 0.70 of the content height, row 2 at 0.77.
  b->setPosition(a.w, (0.63 + 0.07 * row) * a.H);
  return b;
}

}  // namespace varnelle::resultCard
