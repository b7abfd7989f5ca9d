// The pictures of the result screen's chat: the bubble box and its pointer, tinted by the
// app (so drawn in white).
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace varnelle::artwork {

namespace {

// assets/images/Chatting/chat-box.png, 60 x 30: a rounded box, stretched to its text.
void drawChatBox(QPainter& p, const QSizeF& size) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
}

// assets/images/Chatting/chat-boxTri.png, 8 x 12: the pointer towards the sender, on the left.
void drawChatPointer(QPainter& p, const QSizeF& size) {
  QPainterPath tri;
  tri.moveTo(0, size.height() / 2);
  tri.lineTo(size.width(), 0);
  tri.lineTo(size.width(), size.height());
  tri.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(tri);
}

}  // namespace

const std::vector<Picture>& chatPictures() {
  static const std::vector<Picture> table = {
      {"assets/images/Chatting/chat-box", {60, 30}, drawChatBox},
      {"assets/images/Chatting/chat-boxTri", {8, 12}, drawChatPointer},
  };
  return table;
}

}  // namespace varnelle::artwork
