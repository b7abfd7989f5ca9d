/*
 * Paints layered ornaments through a caller's QPainter, with sizes given as fractions of a radius
 * or band width so that one shape serves several picture sizes. The discs build up from back to
 * front: shadow, shaded face, then lines and beads, so the order of calls decides what stays
 * visible. onCircle places the beads and stars, and annulus cuts the band. Functions that change
 * pen or brush wrap the work in save and restore, so callers get their own state back.
 */
#include "artwork_ornaments.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

namespace varnelle::artwork::ornaments {

// Blends each channel on its own, alpha included and not premultiplied. With t = 0.3, a channel
// going from 1.0 to 0.5 becomes 0.85. t isn't clamped.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(
      float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
      float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPointF onCircle(QPointF centre, qreal radius, qreal degrees) {
  // Angle 0 of cos and sin points right, so 90 is taken off to start at the top. As y grows
  // downwards, rising angles run clockwise: 0 gives (0, -radius), 90 gives (radius, 0).
  const qreal a = qDegreesToRadians(degrees - 90);
  return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

QPainterPath annulus(QPointF centre, qreal inner, qreal outer) {
  QPainterPath ring;
  ring.addEllipse(centre, outer, outer);
  ring.addEllipse(centre, inner, inner);
  // A point in the hole lies in both ellipses, an even count, so it stays unfilled.
  ring.setFillRule(Qt::OddEvenFill);
  return ring;
}

void beadRing(QPainter& painter, QPointF centre, qreal radius, int count, qreal bead, const QColor& colour,
              qreal startDegrees) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The last bead stops one step short of the full turn, so it doesn't cover the first. A count of
  // 0 skips the loop and its division.
  for (int i = 0; i < count; ++i)
    painter.drawEllipse(onCircle(centre, radius, startDegrees + 360.0 * i / count), bead, bead);
  painter.restore();
}

void redDisc(QPainter& painter, QPointF centre, qreal radius) {
  painter.save();
  QPainterPath disc;
  disc.addEllipse(centre, radius, radius);
  softShadow(painter, disc, radius * 0.05, withAlpha(palette::red.darker(200), 0.7), QPointF(0, radius * 0.03));

  // The highlight sits 0.57 radius from the centre, so the far lower right edge is 1.57 away, just
  // within the 1.6 reach and close to the darkest stop.
  QRadialGradient face(centre + QPointF(-radius * 0.35, -radius * 0.45), radius * 1.6);
  face.setColorAt(0, palette::red.lighter(150));
  face.setColorAt(0.45, palette::red);
  face.setColorAt(1, palette::red.darker(165));
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  painter.drawPath(disc);

  // a faint star and ring in the face, calm enough to carry a label
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.1), radius / 45.0));
  painter.drawPath(octagramShape(centre, radius * 0.74));
  painter.drawPath(octagramShape(centre, radius * 0.5));
  painter.setPen(QPen(withAlpha(palette::brightSkin, 0.4), radius / 70.0));
  painter.drawEllipse(centre, radius * 0.86, radius * 0.86);
  beadRing(painter, centre, radius * 0.925, 24, radius * 0.014, withAlpha(palette::brightSkin, 0.55));

  // the light rim, brighter at the top
  QLinearGradient rim(centre - QPointF(0, radius), centre + QPointF(0, radius));
  rim.setColorAt(0, withAlpha(palette::brightSkin, 0.95));
  rim.setColorAt(1, withAlpha(palette::brightSkin, 0.45));
  painter.setPen(QPen(QBrush(rim), radius / 28.0));
  // A pen straddles its path, so the circle is inset by half the pen width, radius / 56, and the
  // rim ends exactly at the radius.
  painter.drawEllipse(centre, radius - radius / 56.0, radius - radius / 56.0);

  // a soft sheen over the upper half
  QLinearGradient sheen(centre - QPointF(0, radius), centre);
  sheen.setColorAt(0, withAlpha(Qt::white, 0.16));
  sheen.setColorAt(1, withAlpha(Qt::white, 0.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sheen);
  // The ellipse dips 0.06 radius below the centre, where the gradient is already clear, so the
  // sheen shows no lower edge.
  painter.drawEllipse(QRectF(centre.x() - radius * 0.8, centre.y() - radius * 0.94, radius * 1.6, radius * 1.0));
  painter.restore();
}

void lightDisc(QPainter& painter, QPointF centre, qreal radius) {
  painter.save();
  QPainterPath disc;
  disc.addEllipse(centre, radius, radius);
  softShadow(painter, disc, radius * 0.05, withAlpha(palette::red.darker(200), 0.55), QPointF(0, radius * 0.03));

  QRadialGradient face(centre + QPointF(-radius * 0.3, -radius * 0.4), radius * 1.5);
  face.setColorAt(0, palette::brightSkin);
  face.setColorAt(0.55, palette::lightSkin);
  face.setColorAt(1, palette::skin);
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  painter.drawPath(disc);

  // the red rim, lit from above
  QLinearGradient rim(centre - QPointF(0, radius), centre + QPointF(0, radius));
  rim.setColorAt(0, palette::red.lighter(135));
  rim.setColorAt(1, palette::red.darker(130));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QBrush(rim), radius * 0.075));
  painter.drawEllipse(centre, radius * 0.9625, radius * 0.9625);
  painter.setPen(QPen(withAlpha(palette::red, 0.45), radius / 70.0));
  painter.drawEllipse(centre, radius * 0.83, radius * 0.83);
  // 16 beads stand 22.5 degrees apart; starting at 11.25, half a step, leaves the top between two
  // beads.
  beadRing(painter, centre, radius * 0.875, 16, radius * 0.018, withAlpha(palette::red, 0.6), 360.0 / 32);
  painter.restore();
}

void beadedBand(QPainter& painter, QPointF centre, qreal inner, qreal outer, int beads, int stars) {
  painter.save();
  const qreal mid = (inner + outer) / 2, width = outer - inner;
  QRadialGradient band(centre, outer);
  // Stops are fractions of the outer radius. For a band from 33.1 to 36.6 the first is 0.904, so
  // the shading spans just the visible ring.
  band.setColorAt(inner / outer, palette::skin);
  band.setColorAt((inner + width * 0.45) / outer, palette::lightSkin);
  band.setColorAt(1, mix(palette::skin, palette::graySkin, 0.3));
  painter.setPen(Qt::NoPen);
  painter.setBrush(band);
  painter.drawPath(annulus(centre, inner, outer));

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(palette::red, width * 0.16));
  painter.drawEllipse(centre, outer - width * 0.08, outer - width * 0.08);
  painter.setPen(QPen(withAlpha(palette::red, 0.75), width * 0.11));
  painter.drawEllipse(centre, inner + width * 0.055, inner + width * 0.055);

  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::red);
  for (int i = 0; i < beads; ++i) {
    const qreal angle = 360.0 * i / beads;
    // With 24 beads and 8 stars, every third place takes a star, leaving 16 round beads. The count
    // is exact when beads is a multiple of stars, and the first test keeps 0 stars out of the
    // division.
    if (stars > 0 && i % (beads / stars) == 0)
      painter.drawPath(starShape(onCircle(centre, mid, angle), width * 0.42, width * 0.19, 8, angle));
    else
      painter.drawEllipse(onCircle(centre, mid, angle), width * 0.12, width * 0.12);
  }
  painter.restore();
}

void latticeWithin(QPainter& painter, const QPainterPath& shape, qreal cell, const QColor& colour) {
  // ornamentLattice sets a clip of its own, so it draws on a layer that is
  // then cleared around the shape; pictures are only ever scaled, never turned
  const qreal scale = painter.worldTransform().m11();
  const QRectF box = shape.boundingRect();
  QImage layer(QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter lattice(&layer);
  lattice.setRenderHint(QPainter::Antialiasing);
  lattice.scale(scale, scale);
  // Coming after the scale, this shift is in the shape's own units and puts the box's corner on
  // the layer's first pixel.
  lattice.translate(-box.topLeft());
  ornamentLattice(lattice, box, cell, colour);
  QPainterPath outside;
  // Together with the shape under the odd-even rule, this rectangle covers just the surroundings,
  // which DestinationOut then erases. The extra unit on each side takes in the box's edges.
  outside.addRect(box.adjusted(-1, -1, 1, 1));
  outside.addPath(shape);
  outside.setFillRule(Qt::OddEvenFill);
  lattice.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  lattice.fillPath(outside, Qt::black);
  lattice.end();
  // The target size comes from the rounded-up layer, not the box, so pixels aren't squeezed: 106
  // units at scale 1.25 need 133 pixels, drawn 106.4 units wide.
  painter.drawImage(QRectF(box.topLeft(), QSizeF(layer.size()) / scale), layer);
}

QLinearGradient tintableFill(const QRectF& box) {
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(226, 226, 226));
  return g;
}

}  // namespace varnelle::artwork::ornaments
