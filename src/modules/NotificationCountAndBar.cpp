/*
 * Builds the badge and the bar in one call, after which the bar moves by itself: the drop's
 * completion starts a timer, and the timer starts the rise. The handles of the timer and the slide
 * are kept so that the destructor can stop whichever is pending. With a total of 0 the group comes
 * back empty, its badge and bar null.
 */
#include "modules/NotificationCountAndBar.h"

#include <QPointer>

#include "app.h"
#include "utilities/colors.h"

namespace varnelle {
using namespace platform;

QString NotificationCountAndBar::barText(int resultCount, int challengeCount) {
  QString parts;
  // A zero count is left out together with the joining word: 3 and 0 give "You have 3 result
  // notifications".
  if (resultCount != 0) parts += QString::number(resultCount) + QStringLiteral(" result");
  if (resultCount != 0 && challengeCount != 0) parts += QStringLiteral(" and ");
  if (challengeCount != 0) parts += QString::number(challengeCount) + QStringLiteral(" challenge");
  return QStringLiteral("You have ") + parts + QStringLiteral(" notifications");
}

NotificationCountAndBar* NotificationCountAndBar::create(Group* parent, const Options& o) {
  const AppState& a = app();
  auto* g = new NotificationCountAndBar(parent);
  g->name = QStringLiteral("notificationCountAndBar");
  const QString font = o.font.isEmpty() ? a.FONT1 : o.font;
  const int total = o.resultCount + o.challengeCount;
  if (total <= 0) return g;

  g->badge = new Group(g);
  g->badge->name = QStringLiteral("notificationBadge");
  auto* dot = new Circle(g->badge, 0, 0, 7);
  dot->setFill(COLORS.red);
  TextOptions to;
  to.text = QString::number(total);
  to.font = font;
  to.fontSize = 10;
  to.align = Align::Center;
  g->badgeText = new Text(g->badge, to);
  g->badgeText->setTextColor(Color(1, 1, 1));

  if (!o.isShowBar) return g;
  // A row background that is not a button.
  TransparentButtonOptions bo;
  bo.width = a.W;
  bo.height = kBarHeight;
  g->bar = TransparentButton::create(g, bo);
  g->bar->name = QStringLiteral("notificationBar");
  Color back = COLORS.red;
  back.a = 0.95;
  g->bar->setBackgroundColor(back);
  TextOptions lo;
  lo.text = barText(o.resultCount, o.challengeCount);
  lo.font = font;
  lo.fontSize = 12;
  lo.align = Align::Center;
  g->barLabel = new Text(g->bar, lo);
  g->barLabel->setTextColor(Color(1, 1, 1));
  // Just above the screen's top edge, lines included; it drops to the top of the screen.
  const double hidden = -(kBarHeight / 2 + 2 * bo.borderWidth);
  // With a border of 1 the centre starts at -32 and drops to 31.
  g->bar->setPosition(a.w, hidden);
  // The callbacks run after create has returned, when the group may already be deleted, so they
  // hold a guarded pointer.
  QPointer<NotificationCountAndBar> self(g);
  Tween drop;
  drop.y = kBarHeight / 2 + bo.borderWidth;
  drop.time = kDropTime;
  drop.easing = Easing::OutBounce;
  drop.onComplete = [self, hidden](DisplayObject*) {
    if (!self) return;
    self->stay_ = timer::after(kStayTime, [self, hidden] {
      if (!self || !self->bar) return;
      Tween rise;
      rise.y = hidden;
      rise.time = kRiseTime;
      // The rise takes over the drop's handle, so the destructor cancels the tween that is
      // current.
      self->slide_ = transition::to(self->bar, rise);
    });
  };
  g->slide_ = transition::to(g->bar, drop);
  return g;
}

NotificationCountAndBar::~NotificationCountAndBar() {
  timer::cancel(stay_);
  transition::cancel(slide_);
}

void NotificationCountAndBar::setCountPos(double x, double y) {
  // Without notifications there is no badge, and the call does nothing.
  if (badge) badge->setPosition(x, y);
}

}  // namespace varnelle
