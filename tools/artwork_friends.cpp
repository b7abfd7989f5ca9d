// The pictures of the friend list and its search: the tab bar with its selected
// tab, and the row icons (add, challenge, delete). The icons are tinted by the
// app, so they are drawn in white.
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace varnelle::artwork {

namespace {

QPen whitePen(qreal width) {
  QPen pen(Qt::white, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// assets/images/FriendScene/tabbar.png, 320 x 30: the bar behind the tabs, light
// skin with a fine line along its foot.
void drawTabBar(QPainter& p, const QSizeF& size) {
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, palette::brightSkin);
  g.setColorAt(1, palette::skin);
  p.fillRect(QRectF(QPointF(0, 0), size), g);
  p.fillRect(QRectF(0, size.height() - 1, size.width(), 1), withAlpha(palette::graySkin, 0.8));
}

// assets/images/FriendScene/tabBar_tabSelected.png, 160 x 30: the selected tab,
// a deeper band with a red line under it.
void drawSelectedTab(QPainter& p, const QSizeF& size) {
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, palette::skin);
  g.setColorAt(1, palette::skin.darker(112));
  p.fillRect(QRectF(QPointF(0, 0), size), g);
  p.fillRect(QRectF(0, size.height() - 3, size.width(), 3), palette::red);
}

// assets/images/FriendScene/add-icon.png, 24 x 13: a person with a plus beside it.
void drawAddFriendIcon(QPainter& p, const QSizeF& size) {
  const qreal h = size.height();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 3.6), 3.1, 3.1);
  QPainterPath body;
  body.moveTo(2, h - 0.5);
  body.quadTo(2, 7, 8, 7);
  body.quadTo(14, 7, 14, h - 0.5);
  body.closeSubpath();
  p.drawPath(body);
  p.setPen(whitePen(1.8));
  p.drawLine(QPointF(19.5, 3), QPointF(19.5, 10));
  p.drawLine(QPointF(16, 6.5), QPointF(23, 6.5));
}

// assets/images/FriendScene/add.png, 15 x 15: a plus in a ring.
void drawAddIcon(QPainter& p, const QSizeF& size) {
  const QPointF c(size.width() / 2, size.height() / 2);
  p.setPen(whitePen(1.3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, size.width() / 2 - 0.8, size.height() / 2 - 0.8);
  p.setPen(whitePen(1.6));
  p.drawLine(QPointF(c.x(), 4), QPointF(c.x(), size.height() - 4));
  p.drawLine(QPointF(4, c.y()), QPointF(size.width() - 4, c.y()));
}

// assets/images/FriendScene/challange_icon.png, 11 x 21: a chevron pointing right.
void drawChallengeIcon(QPainter& p, const QSizeF& size) {
  p.setPen(whitePen(2.2));
  p.setBrush(Qt::NoBrush);
  QPainterPath chevron;
  chevron.moveTo(2, 2);
  chevron.lineTo(size.width() - 2, size.height() / 2);
  chevron.lineTo(2, size.height() - 2);
  p.drawPath(chevron);
}

// assets/images/FriendScene/delete.png, 23 x 30: a waste bin with its lid.
void drawDeleteIcon(QPainter& p, const QSizeF& size) {
  const qreal w = size.width(), h = size.height();
  p.setPen(whitePen(1.8));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(2, 6), QPointF(w - 2, 6));
  p.drawLine(QPointF(8.5, 6), QPointF(9, 2.5));
  p.drawLine(QPointF(9, 2.5), QPointF(w - 9, 2.5));
  p.drawLine(QPointF(w - 9, 2.5), QPointF(w - 8.5, 6));
  QPainterPath bin;
  bin.moveTo(4, 8.5);
  bin.lineTo(5.5, h - 2);
  bin.lineTo(w - 5.5, h - 2);
  bin.lineTo(w - 4, 8.5);
  p.drawPath(bin);
  p.setPen(whitePen(1.3));
  for (qreal x : {w / 2 - 4, w / 2, w / 2 + 4}) p.drawLine(QPointF(x, 12), QPointF(x, h - 6));
}

}  // namespace

const std::vector<Picture>& friendPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/FriendScene/tabbar", {320, 30}, drawTabBar},
      {"assets/images/FriendScene/tabBar_tabSelected", {160, 30}, drawSelectedTab},
      {"assets/images/FriendScene/add-icon", {24, 13}, drawAddFriendIcon},
      {"assets/images/FriendScene/add", {15, 15}, drawAddIcon},
      {"assets/images/FriendScene/challange_icon", {11, 21}, drawChallengeIcon},
      {"assets/images/FriendScene/delete", {23, 30}, drawDeleteIcon},
  };
  return table;
}

}  // namespace varnelle::artwork
