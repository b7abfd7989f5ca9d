// Drawing pieces shared by the screens' artwork files (artwork_home.cpp,
// artwork_study.cpp, artwork_avatars.cpp): round button faces, bead rings and
// the fill of the icons that the app tints.
#pragma once

#include "artwork.h"

#include <QLinearGradient>

namespace varnelle::artwork::ornaments {

// Colour between a and b, t = 0 giving a.
QColor mix(const QColor& a, const QColor& b, qreal t);

// The point `radius` from `centre`, `degrees` clockwise from straight up.
QPointF onCircle(QPointF centre, qreal radius, qreal degrees);

// The ring between two radii.
QPainterPath annulus(QPointF centre, qreal inner, qreal outer);

// `count` round beads of radius `bead` on the circle of `radius`, the first
// at `startDegrees` clockwise from the top.
void beadRing(QPainter& painter, QPointF centre, qreal radius, int count, qreal bead, const QColor& colour,
              qreal startDegrees = 0);

// A raised disc in the app's deep red: soft shadow, light from the upper
// left, a fine light rim and a faint star in the face. Light labels read on it.
void redDisc(QPainter& painter, QPointF centre, qreal radius);

// A raised light medallion with a red rim: the face of the lesson buttons.
void lightDisc(QPainter& painter, QPointF centre, qreal radius);

// A flat ornamental ring between `inner` and `outer`: a skin band between two
// red lines, with `beads` red beads and, when `stars` > 0, that many small
// stars among them. Its inside stays transparent.
void beadedBand(QPainter& painter, QPointF centre, qreal inner, qreal outer, int beads, int stars);

// The background lattice (ornamentLattice) inside `shape` only.
void latticeWithin(QPainter& painter, const QPainterPath& shape, qreal cell, const QColor& colour);

// The fill of icons that the app tints: white, a touch darker at the bottom
// of `box`, so that a tinted icon still reads as raised.
QLinearGradient tintableFill(const QRectF& box);

}  // namespace varnelle::artwork::ornaments
