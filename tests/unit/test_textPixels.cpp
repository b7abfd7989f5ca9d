// Texts as the display paints them frame after frame: pixel for pixel what QPainter::drawText
// paints of the same text in the text's box, at the screens' scales and at places between
// pixels, and the new pixels after the text, its colour, font, size or width change.
#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <memory>

#include "platform/display.h"
#include "platform/runtime.h"
#include "support/engine.h"

using namespace platform;

namespace {

// Every picture compared here has this size, which lets difference() walk two images with the
// bounds of the first. At scale 4.8 it holds 187.5 by 83.3 content units; whatever a text paints
// beyond that is cut off alike in both pictures and is not compared.
constexpr QSize kPicture(900, 400);

// The flags a text of these options is drawn with: from its top, unclipped, wrapped when
// it has a width, aligned in its box.
int flagsFor(const TextOptions& o) {
  // TextDontClip keeps the parts of letters that stick out of the box, so those pixels are
  // compared too.
  int flags = Qt::AlignTop | Qt::TextDontClip;
  // A width of 0 means no wrapping: the text then starts a new line only at its own line breaks.
  if (o.width > 0) flags |= Qt::TextWordWrap;
  // Anything that is neither Center nor Right is drawn from the left.
  flags |= o.align == Align::Center ? Qt::AlignHCenter : o.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
  return flags;
}

// The tests fill this struct by position, as in {scale, at, opacity, direction}, so the order of
// the fields matters. A Place with nothing given starts at the picture's corner, at scale 2.25,
// fully opaque.
struct Place {
  double scale = 2.25;  // device pixels per content unit
  QPointF at;           // in device pixels: where the text's box begins
  double opacity = 1;
  // Auto lets Qt take the direction from the text itself.
  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

// The ground is opaque, so what is painted over it stays opaque too and the premultiplied pixels
// hold the plain colour values. The fading test relies on that when it blends channels by hand.
// The format has 32 bits a pixel, as difference() needs to read the lines as QRgb.
QImage ground() {
  QImage img(kPicture, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(236, 226, 200));
  return img;
}

// Both ways of painting go through here, so hints, direction, opacity and transform cannot be the
// cause of a difference.
void begin(QPainter& p, const Place& place) {
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  p.setLayoutDirection(place.direction);
  p.setOpacity(place.opacity);
  // The scale acts on a point first and the translation after it, so `at` stays in device pixels.
  // With at.x = 7.3 and scale 2.25, the unit x = 10 lands on 7.3 + 22.5 = 29.8.
  p.setTransform(QTransform::fromTranslate(place.at.x(), place.at.y()).scale(place.scale, place.scale));
}

// The text as the display paints it, its box's top left corner at the place.
QImage painted(Text& text, const Place& place, int frames = 1) {
  // Each frame starts from a new ground, so translucent edges do not pile up from frame to frame,
  // while the Text object stays the same and carries along whatever it kept. The last frame is
  // returned; `frames` has to be at least 1, or the image is null.
  QImage img;
  for (int i = 0; i < frames; ++i) {
    img = ground();
    QPainter p(&img);
    begin(p, place);
    QStyleOptionGraphicsItem option;
    text.paint(&p, &option, nullptr);
  }
  return img;
}

// The reference picture: one plain drawText call with the same painter state. The caller passes
// the box, because a text without a width of its own is aligned in the size that the Text object
// reports.
QImage drawnByQt(const TextOptions& o, const QSizeF& box, const QColor& color, const Place& place) {
  QImage img = ground();
  QPainter p(&img);
  begin(p, place);
  // The font comes from Text::makeFont, so the comparison is about layout and painting and not
  // about how a font is looked up.
  p.setFont(Text::makeFont(o.font, o.fontSize));
  p.setPen(color);
  p.drawText(QRectF(QPointF(0, 0), box), flagsFor(o), o.text);
  return img;
}

// Where two pictures differ: the pixels, and the largest difference of a channel.
QString difference(const QImage& a, const QImage& b) {
  // The result is an empty string when the pictures are equal, so callers test isEmpty() and print
  // the same string when it is not. The second picture must be at least as large as the first.
  int pixels = 0, most = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] == rb[x]) continue;
      ++pixels;
      // The shifts pick blue, green, red and alpha out of a QRgb. For 0xff102030 against
      // 0xff102433 the channels differ by 3, 4, 0 and 0: one pixel, by up to 4.
      for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)));
    }
  }
  return pixels == 0 ? QString() : QStringLiteral("%1 pixels differ, by up to %2").arg(pixels).arg(most);
}

// Guards against a comparison that passes because neither side drew anything.
bool inked(const QImage& img) { return img != ground(); }

}  // namespace

// QtTest runs the private slots as tests and calls the slot with the suffix _data first to get the
// rows. The test function then runs once for each row.
class TextPixelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Called before each row and not just once per test function, so no row sees fonts or state that
  // an earlier row left in the engine.
  void init() { testsupport::startEngine(); }
  // The Text objects are locals of the test functions, so they are gone before the runtime is
  // destroyed here.
  void cleanup() { Runtime::destroy(); }

  // The values of a row must follow the columns in order and in type, which is why whole numbers
  // are written as 20.0 for the double columns. Align and the layout direction travel as int and
  // are cast back in the test.
  void drawsWhatDrawTextDraws_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("direction");
    const QString latin = QStringLiteral("Roboto Regular"), urdu = QStringLiteral("Noto Nastaliq Urdu");
    const QString sentence = QStringLiteral("The words of every chapter, with their meanings and their sounds");
    const QString urduWords = QString::fromUtf8("دوپہر کا کھانا اور رات کا کھانا");
    const int left = int(Align::Left), centre = int(Align::Center), right = int(Align::Right);
    const int ltr = Qt::LeftToRight, rtl = Qt::RightToLeft, automatic = Qt::LayoutDirectionAuto;
    // Neither coordinate is a whole number, so the letters' edges fall between pixels and
    // smoothing has to match as well.
    const QPointF between(7.3, 11.6);
    // clang-format off
    QTest::newRow("one line, left") << "Common Words" << latin << 20.0 << 0.0 << left << 2.25 << between << 1.0 << automatic;
    QTest::newRow("one line, centred, 480x800") << "Common Words" << latin << 20.0 << 0.0 << centre << 1.5 << between << 1.0 << automatic;
    QTest::newRow("one line, right, iPad") << "Common Words" << latin << 20.0 << 0.0 << right << 4.8 << between << 1.0 << automatic;
    QTest::newRow("spaces around, centred") << "  Settings   " << latin << 16.0 << 0.0 << centre << 2.25 << between << 1.0 << automatic;
    QTest::newRow("spaces around, right") << "  Settings   " << latin << 16.0 << 0.0 << right << 2.25 << between << 1.0 << automatic;
    // The two line breaks in a row leave an empty line, which must push the last line down just as
    // drawText does.
    QTest::newRow("line breaks, centred") << "Lesson 1\nChapter 12\n\nend" << latin << 14.0 << 0.0 << centre << 2.25 << between << 1.0 << automatic;
    QTest::newRow("carriage return and tab") << "one\r\ntwo\tthree" << latin << 14.0 << 0.0 << left << 2.25 << between << 1.0 << automatic;
    QTest::newRow("wrapped, centred") << sentence << latin << 15.0 << 120.0 << centre << 2.25 << between << 1.0 << automatic;
    QTest::newRow("wrapped, right, iPad") << sentence << latin << 15.0 << 120.0 << right << 4.8 << between << 1.0 << automatic;
    // TextWordWrap breaks between words only, so the long word sticks out of its 60 units. It has
    // to be drawn whole and at the same place on both sides.
    QTest::newRow("wrapped, a word wider than the width") << "Pneumonoultramicroscopic words" << latin << 15.0 << 60.0 << left << 2.25 << between << 1.0 << automatic;
    QTest::newRow("wrapped, line breaks too") << sentence + "\n" + sentence << latin << 12.0 << 150.0 << left << 1.5 << between << 1.0 << automatic;
    // The counterpart of the other rows: scale 2 and a whole-numbered place put the box exactly on
    // the pixel grid.
    QTest::newRow("on whole pixels") << "Bookmarks" << latin << 18.0 << 0.0 << centre << 2.0 << QPointF(8, 3) << 1.0 << automatic;
    QTest::newRow("Urdu, one line, right") << urduWords << urdu << 18.0 << 0.0 << right << 2.25 << between << 1.0 << automatic;
    QTest::newRow("Urdu, trailing space, right") << QString::fromUtf8("کتاب  ") << urdu << 18.0 << 0.0 << right << 2.25 << between << 1.0 << automatic;
    QTest::newRow("Urdu, wrapped, right") << urduWords << urdu << 16.0 << 90.0 << right << 2.25 << between << 1.0 << automatic;
    QTest::newRow("Urdu, wrapped, centred, 480x800") << urduWords << urdu << 16.0 << 90.0 << centre << 1.5 << between << 1.0 << automatic;
    QTest::newRow("Urdu in a Latin font") << QString::fromUtf8("کتاب") << latin << 20.0 << 0.0 << centre << 2.25 << between << 1.0 << automatic;
    QTest::newRow("Urdu name in an English sentence") << QString::fromUtf8("علی 12 wants to challenge you") << latin << 14.0 << 0.0 << left << 2.25 << between << 1.0 << automatic;
    QTest::newRow("English word in an Urdu sentence, wrapped") << QString::fromUtf8("یہ Tehmar کا لفظ ہے اور یہ بھی") << urdu << 14.0 << 70.0 << right << 2.25 << between << 1.0 << automatic;
    QTest::newRow("Urdu, spaces before line breaks, right") << QString::fromUtf8("کتاب \nجزیرہ\r\nآگ") << urdu << 18.0 << 0.0 << right << 2.25 << between << 1.0 << automatic;
    // In Qt the character 0x9c separates variants of a string that differ in length. The reference
    // decides which part is drawn, and Text has to follow it.
    QTest::newRow("length variants") << QString("Common Words") + QChar(0x9c) + "Words" << latin << 16.0 << 0.0 << centre << 2.25 << between << 1.0 << automatic;
    // Without AlignAbsolute, Qt swaps left and right when the painter runs right to left, so this
    // "left" text ends up at the right side of its box.
    QTest::newRow("painter right to left, left") << "Common Words" << latin << 16.0 << 0.0 << left << 2.25 << between << 1.0 << rtl;
    QTest::newRow("painter right to left, wrapped Urdu") << urduWords << urdu << 16.0 << 90.0 << left << 2.25 << between << 1.0 << rtl;
    QTest::newRow("painter left to right, Urdu right") << urduWords << urdu << 16.0 << 0.0 << right << 2.25 << between << 1.0 << ltr;
    // clang-format on
  }
  void drawsWhatDrawTextDraws() {
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(int, align);
    QFETCH(double, scale);
    QFETCH(QPointF, at);
    QFETCH(double, opacity);
    QFETCH(int, direction);
    TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.width = width;
    o.align = Align(align);
    // A fixed height: the box stands where the object does, also for an Urdu text.
    o.height = 200;
    Text t(nullptr, o);
    // With the anchor at 0, 0 the box begins at the item's origin, which is where drawnByQt() puts
    // its rectangle.
    t.setAnchor(0, 0);
    t.setTextColor(Color(0.6, 0.1, 0.1));
    const Place place{scale, at, opacity, Qt::LayoutDirection(direction)};
    // For a row of width 0 the box is as wide as the Text measured itself, and centred or
    // right-aligned lines are placed within that width. The colour repeats the numbers given to
    // setTextColor().
    const QImage expected = drawnByQt(o, QSizeF(t.width(), t.height()), QColor::fromRgbF(0.6f, 0.1f, 0.1f), place);
    QVERIFY(inked(expected));
    // The first frame lays the text out; the later ones draw what was kept.
    const QImage first = painted(t, place), third = painted(t, place, 3);
    QVERIFY2(difference(first, expected).isEmpty(), qPrintable(difference(first, expected)));
    QVERIFY2(difference(third, expected).isEmpty(), qPrintable(difference(third, expected)));
    // And the same text in another direction, after the first: laid out again for it.
    if (direction == Qt::LayoutDirectionAuto) {
      // Rows that fix a direction skip this. The object still holds the layout for the first
      // direction, and reusing it without a look at the painter would leave a left-aligned text on
      // the wrong side.
      const Place mirrored{scale, at, opacity, Qt::RightToLeft};
      const QImage other = drawnByQt(o, QSizeF(t.width(), t.height()), QColor::fromRgbF(0.6f, 0.1f, 0.1f), mirrored);
      QVERIFY2(difference(painted(t, mirrored), other).isEmpty(), qPrintable(difference(painted(t, mirrored), other)));
    }
  }

  // A fading text looks as the settled text does, faded: every letter whole (also those
  // that reach past the text's box) and as smooth, at every place between pixels.
  void fadingTextIsTheSettledTextFaded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("embossed");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QPointF>("at");
    const QString latin = QStringLiteral("Roboto Regular"), urdu = QStringLiteral("Noto Nastaliq Urdu");
    const QString sentence = QStringLiteral("Search for english words from downloaded lessons.");
    // clang-format off
    QTest::newRow("one line") << "Bookmarks" << latin << 0.0 << 0.0 << false << 0.35 << QPointF(7.3, 11.6);
    QTest::newRow("wrapped, nearly there") << sentence << latin << 150.0 << 0.0 << false << 0.9 << QPointF(7.3, 11.6);
    QTest::newRow("a word wider than its width") << "Pneumonoultramicroscopic words" << latin << 50.0 << 0.0 << false << 0.5 << QPointF(40.5, 11);
    QTest::newRow("Urdu by its ink") << QString::fromUtf8("چچا کتاب") << urdu << 0.0 << 0.0 << false << 0.5 << QPointF(30.2, 40.7);
    QTest::newRow("Urdu in a box of its own") << QString::fromUtf8("چچا کتاب") << urdu << 0.0 << 20.0 << false << 0.5 << QPointF(30.2, 40.7);
    QTest::newRow("embossed") << "Varnelle" << latin << 0.0 << 0.0 << true << 0.6 << QPointF(3.9, 2.1);
    // Green falls from 226 on the ground to about 26 in the text's colour, so at opacity 0.02 it
    // moves by 4. That is still above the 2 the test allows, so leaving the text out altogether
    // would fail.
    QTest::newRow("nearly gone") << "Varnelle" << latin << 0.0 << 0.0 << true << 0.02 << QPointF(3.9, 2.1);
    // clang-format on
  }
  void fadingTextIsTheSettledTextFaded() {
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, embossed);
    QFETCH(double, opacity);
    QFETCH(QPointF, at);
    TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = 22;
    o.width = width;
    o.height = height;
    o.align = Align::Center;
    std::unique_ptr<Text> t(embossed ? new EmbossedText(nullptr, o) : new Text(nullptr, o));
    t->setAnchor(0, 0);
    t->setTextColor(Color(0.6, 0.1, 0.1));
    Place place{2.25, at, 1, Qt::LayoutDirectionAuto};
    // The settled picture comes first, from the same object, so the faded frames also show whether
    // things kept at full opacity are used rightly at a lower one.
    const QImage settled = painted(*t, place), g = ground();
    place.opacity = opacity;
    const QImage faded = painted(*t, place, 2);
    int worst = 0;
    QPoint where;
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) {
        const QRgb s = settled.pixel(x, y), f = faded.pixel(x, y), b = g.pixel(x, y);
        // Alpha is left out, since everything lies on an opaque ground.
        for (int shift : {0, 8, 16}) {
          const int sc = int((s >> shift) & 0xff), fc = int((f >> shift) & 0xff), bc = int((b >> shift) & 0xff);
          // The wanted value is the ground moved towards the settled pixel by the opacity. With
          // ground 226, settled 26 and opacity 0.35 it is 226 - 70 = 156.
          const int off = std::abs(fc - int(std::lround(bc + opacity * (sc - bc))));
          if (off > worst) {
            worst = off;
            where = QPoint(x, y);
          }
        }
      }
    // Two levels are left for rounding, as blending in 8 bits may round more than once on the way.
    QVERIFY2(worst <= 2,
             qPrintable(QStringLiteral("a pixel at %1,%2 off by %3").arg(where.x()).arg(where.y()).arg(worst)));
  }

  // A text drawn, then changed, draws as a text made with the change from the start.
  void drawsItsChange_data() {
    // The row carries just a name, which drawsItsChange() turns into a setter call. A name it does
    // not know would change nothing and fail at `after != before`.
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << "text";
    QTest::newRow("text to nothing") << "empty";
    QTest::newRow("colour") << "colour";
    QTest::newRow("font size") << "size";
    QTest::newRow("font") << "font";
    QTest::newRow("wrap width") << "width";
  }
  void drawsItsChange() {
    QFETCH(QString, change);
    TextOptions o;
    o.text = QStringLiteral("Chapter 1 of the first lesson");
    o.font = QStringLiteral("Roboto Regular");
    o.fontSize = 16;
    o.width = 140;
    o.height = 120;
    o.align = Align::Center;
    Text changed(nullptr, o);
    changed.setAnchor(0, 0);
    const Place place;
    // Two frames, so that the object has drawn from what it kept before the change comes.
    const QImage before = painted(changed, place, 2);
    QVERIFY(inked(before));
    // `fresh` is given this colour in every row, `changed` only in the colour row. The other rows
    // therefore count on black being the colour a Text starts with.
    Color color(0, 0, 0);
    // Each branch makes the change twice: in `o`, from which `fresh` is built, and on `changed`
    // through its setter. One without the other would compare two different texts.
    if (change == "text") {
      o.text = QStringLiteral("Chapter 12 of the second lesson");
      changed.setText(o.text);
    } else if (change == "empty") {
      o.text.clear();
      changed.setText(o.text);
    } else if (change == "colour") {
      color = Color(0.1, 0.5, 0.2);
      changed.setTextColor(color);
    } else if (change == "size") {
      o.fontSize = 22;
      changed.setFontSize(o.fontSize);
    } else if (change == "font") {
      o.font = QStringLiteral("DejaVu Serif");
      changed.setFont(o.font);
    } else if (change == "width") {
      // The box itself made narrower: its lines break again inside it.
      changed.setSize(70, changed.height());
      // Keeps the options in step with setSize(), so `fresh` wraps at 70 units from the start.
      o.width = 70;
    }
    Text fresh(nullptr, o);
    fresh.setAnchor(0, 0);
    fresh.setTextColor(color);
    // Gives both objects the same box by the same call, and so the same height to stand in.
    if (change == "width") fresh.setSize(70, changed.height());
    const QImage after = painted(changed, place), expected = painted(fresh, place);
    // Checks the row itself: if the change could not be seen, for instance because another font
    // fell back to the first, the comparison below would pass and prove nothing.
    QVERIFY(after != before);
    QVERIFY2(difference(after, expected).isEmpty(), qPrintable(difference(after, expected)));
  }
};

// Drawing text needs the application object that this main() creates. The .moc file is included
// because a class with Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TextPixelsTest)
#include "test_textPixels.moc"
