// The app's artwork, drawn with QPainter.
//
// Every picture is a function that draws in content units on a painter that
// is already scaled, so one function gives the base picture (1 pixel per
// unit) and the "@2x" and "@4x" variants (2 and 4 pixels per unit). To add a
// picture: write its draw function in artwork.cpp beside the others, using
// the palette and the helpers below, and add a row to the table there; the
// build writes every row in all three scales.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace varnelle::artwork {

// The app's palette.
namespace palette {
inline const QColor red{103, 29, 29};    // main colour: texts, icons, bars
inline const QColor blue{63, 70, 89};    // accents, pressed states
inline const QColor green{45, 103, 29};  // right answers, wins
inline const QColor skin{216, 206, 185};
inline const QColor lightSkin{245, 237, 219};
inline const QColor brightSkin{250, 242, 224};
inline const QColor graySkin{139, 130, 106};  // lines, secondary texts
}  // namespace palette

// `colour` with the alpha `alpha` (0..1).
QColor withAlpha(QColor colour, qreal alpha);

struct Picture {
  const char* name;  // path under the resources folder, without ".png"
  QSizeF size;       // in content units
  void (*draw)(QPainter& painter, const QSizeF& size);
};

// The table of pictures.
const std::vector<Picture>& pictures();

// The picture drawn at `scale` pixels per unit (1, 2 or 4).
QImage renderPicture(const Picture& picture, int scale);

// The three files of a picture: <name>.png at 1 pixel per unit, <name>@2x.png
// at 2 and <name>@4x.png at 4.
struct Variant {
  int scale;
  const char* suffix;
};
inline constexpr Variant kVariants[] = {{1, ""}, {2, "@2x"}, {4, "@4x"}};

// Writes every picture of the table under `resourcesDir` in its three variants.
void writeArtwork(const QString& resourcesDir);

// A picture file to write: `render` draws it, encodePng packs it at `quality`.
struct PictureFile {
  QString path;
  std::function<QImage()> render;
  int quality = 20;
};

// Draws and packs the files on all cores, then writes each (creating its
// folder); throws when one cannot be drawn or written.
void writePictureFiles(std::vector<PictureFile> files);

// --- The word cards of the common words (artwork_words.cpp) ----------------

// The size at which the word cards show a word picture, like the lesson
// word pictures (880 x 460 pixels shown at 440 x 230 units).
inline const QSizeF kWordCardPictureSize{440, 230};

// The picture of a common word at `scale` pixels per unit (1, 2 or 4): the
// Arabic word laid out as a lesson word picture lays it out (the @2x picture
// covers the very pixels of renderWordPicture), in white on transparent for
// the app's tint, as a palette picture.
QImage renderCommonWordPicture(const QString& arabic, int scale);

// Writes assets/images/CommonWords/<ID>.png, <ID>@2x.png and <ID>@4x.png under
// `resourcesDir` for ID 1..N, the N rows of the common-word table in order.
void writeCommonWordPictures(const QString& resourcesDir, const QString& commonWordsTable);

// --- Helpers for drawing pictures in the app's style ---------------------

// A rectangle with round corners.
QPainterPath roundedShape(const QRectF& rect, qreal radius);

// A star of `points` points between the radii `inner` and `outer`, one point
// straight up unless `rotation` (degrees) turns it.
QPainterPath starShape(QPointF centre, qreal outer, qreal inner, int points, qreal rotation = 0);

// The eight-pointed star of two squares laid over each other.
QPainterPath octagramShape(QPointF centre, qreal radius);

// A rosette: `petals` almond-shaped petals around the centre.
QPainterPath rosetteShape(QPointF centre, qreal radius, int petals, qreal petalWidth = 0.38);

// A soft shadow around a shape: rings of fading colour, `spread` units wide.
void softShadow(QPainter& painter, const QPainterPath& shape, qreal spread, QColor colour, QPointF offset = {0, 0});

// The calm ornamental lattice of the backgrounds: eight-pointed star outlines
// joined by fine lines, every `cell` units, in `colour`.
void ornamentLattice(QPainter& painter, const QRectF& area, qreal cell, QColor colour);

// The warm paper ground of the app: a light-skin wash with a soft glow at
// `glowCentre` and slightly deeper edges.
void paperGround(QPainter& painter, const QRectF& area, QPointF glowCentre);

// A horizontal divider: two fine lines with a small diamond between them.
void dividerOrnament(QPainter& painter, QPointF centre, qreal halfWidth, QColor colour);

// Text raised from the paper: a light edge below, a soft dark edge above and
// a gently graded fill. `centre` is the middle of the text's ink.
void embossText(QPainter& painter, const QString& text, const QFont& font, QPointF centre, QColor colour,
                qreal depth = 1.0);

// The path of a text, its ink centred on `centre`.
QPainterPath centredText(const QString& text, const QFont& font, QPointF centre);

// Fonts of the generator's faces, `size` in units. Text is drawn as outlines
// (centredText, embossText), so it stays sharp at every scale.
QFont titleFont(int size, bool bold = true);           // Roboto Condensed
QFont bodyFont(int size, int weight = QFont::Normal);  // Roboto

}  // namespace varnelle::artwork
