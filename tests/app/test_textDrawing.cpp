// Texts as they are painted: Urdu in the app's Latin fonts and in its text fields, typed
// text against its placeholder, and names of another direction inside the app's sentences.
#include <QtTest>

#include <QImage>

#include <deque>

#include "app.h"
#include "modules/matchLists.h"
#include "platform/runtime.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "utilities/colors.h"
#include "utilities/textField.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;

namespace {

// The ink of a picture: the fields' red text on their pale ground, or what is opaque
// enough on a transparent one.
bool inked(QRgb p, bool onLightGround) { return onLightGround ? qRed(p) - qGreen(p) > 40 : qAlpha(p) > 96; }

struct Strokes {
  int inkWidth = 0;      // from the leftmost to the rightmost inked column
  int longestWidth = 0;  // the widest piece of ink whose pixels touch one another
  int pieces = 0;        // pieces of ink apart from one another: strokes and dots
};

// The pieces of ink of a picture, eight neighbours to a pixel. The letters of a joined word
// are one piece as wide as the word (its dots aside); a letter drawn apart is a piece of
// its own.
Strokes strokesOf(const QImage& picture, bool onLightGround) {
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  std::vector<char> seen(size_t(w) * size_t(h), 0);
  auto at = [&](int x, int y) { return inked(img.pixel(x, y), onLightGround); };
  Strokes s;
  int left = w, right = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!at(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      if (seen[size_t(y) * size_t(w) + size_t(x)]) continue;
      int pl = x, pr = x;
      ++s.pieces;
      std::deque<QPoint> todo{QPoint(x, y)};
      seen[size_t(y) * size_t(w) + size_t(x)] = 1;
      while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop_front();
        pl = std::min(pl, p.x());
        pr = std::max(pr, p.x());
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = p.x() + dx, ny = p.y() + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            char& mark = seen[size_t(ny) * size_t(w) + size_t(nx)];
            if (mark || !at(nx, ny)) continue;
            mark = 1;
            todo.emplace_back(nx, ny);
          }
      }
      s.longestWidth = std::max(s.longestWidth, pr - pl + 1);
    }
  s.inkWidth = right < 0 ? 0 : right - left + 1;
  return s;
}

// Three letters that join one to the next: beh, lam and the Urdu heh goal, whose final form
// the desktop's fallback took from another font than the other two.
const QString kJoined = QStringLiteral("\u0628\u0644\u06C1");

// How much ink each column of a picture holds, from its first inked column on.
std::vector<int> columnInk(const QImage& picture) {
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  std::vector<int> ink(size_t(img.width()), 0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (inked(img.pixel(x, y), false)) ++ink[size_t(x)];
  const auto first = std::find_if(ink.begin(), ink.end(), [](int n) { return n > 0; });
  return {first, ink.end()};
}

// The red ink of a picture of the stage: its bounds, and how much of it has the text's
// colour nearly whole.
struct RedInk {
  QRect bounds;
  int pixels = 0, solid = 0;  // inked at all, and as red as the text's own colour nearly
};
RedInk redInk(const QImage& picture) {
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  RedInk ink;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (qRed(p) - qGreen(p) <= 15) continue;
      ink.bounds |= QRect(x, y, 1, 1);
      ++ink.pixels;
      if (qRed(p) - qGreen(p) > 60) ++ink.solid;
    }
  return ink;
}

// All the ink a field paints over its ground, of any colour: what is darker than the
// same field painted empty.
double inkOver(const QImage& shown, const QImage& ground) {
  const QImage a = shown.convertToFormat(QImage::Format_ARGB32), b = ground.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      sum += std::max(0, qGray(b.pixel(x, y)) - qGray(a.pixel(x, y)));
  return sum;
}

void startApp(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  d.advance(300);
}

}  // namespace

class TextDrawingTest : public QObject {
  Q_OBJECT
 private slots:
  // A joined Urdu word paints as one stroke in every font a name, a message or typed text
  // may be shown in, on the stage and in a native field.
  void urduJoinsInEveryFont_data() {
    QTest::addColumn<QString>("font");  // the app's font by its role
    QTest::addColumn<bool>("inField");
    QTest::newRow("body font") << "FONT1" << false;
    QTest::newRow("light font") << "FONT2" << false;
    QTest::newRow("condensed font") << "FONT3" << false;
    QTest::newRow("a field in the light font") << "FONT2" << true;
    QTest::newRow("a field in the body font") << "FONT1" << true;
  }
  void urduJoinsInEveryFont() {
    QFETCH(QString, font);
    QFETCH(bool, inField);
    AppDriver d;
    startApp(d);
    const QString family = font == "FONT1" ? app().FONT1 : font == "FONT2" ? app().FONT2 : app().FONT3;
    Strokes s;
    if (inField) {
      varnelle::TextFieldSettings fs;
      fs.font = family;
      fs.size = 20;
      // Over the plain ground above the home screen's buttons.
      varnelle::TextFieldBackground bo;
      bo.y = 0.15 * app().H;
      varnelle::AppTextField* field = varnelle::newTextField(Runtime::instance().stage(), bo, fs);
      QVERIFY(field);
      field->setText(kJoined);
      d.advance(50);
      s = strokesOf(Runtime::instance().renderRegion(field->contentBounds()), true);
    } else {
      TextOptions o;
      o.text = kJoined;
      o.font = family;
      o.fontSize = 30;
      auto* t = new Text(Runtime::instance().stage(), o);
      t->setPosition(app().w, app().h);
      s = strokesOf(renderObject(t, 4), false);
    }
    QVERIFY2(s.inkWidth > 0, "nothing painted");
    QVERIFY2(s.longestWidth >= 0.9 * s.inkWidth,
             qPrintable(QStringLiteral("the widest stroke is %1 of %2 pixels: a letter stands apart")
                            .arg(s.longestWidth)
                            .arg(s.inkWidth)));
  }

  // A Nastaliq word in the Urdu font, at the size the word cards and the common-words list
  // show it and at the screen's own scale, keeps its letters on their line and every dot
  // apart: the letters' strokes and each dot are pieces of ink of their own. (A face whose
  // anchors the shaper misread piled the letters onto each other and ran the dots together.)
  void nastaliqWordsKeepTheirDotsApart_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("pieces");
    for (const char* screen : {"720x1280", "480x800", "iPad"}) {
      const QString s = QString::fromLatin1(screen);
      // waw; qaf and teh joined; the two dots of each, a close pair that the font draws as
      // one piece at these sizes
      QTest::newRow(qPrintable(s + " time")) << s << QStringLiteral("\u0648\u0642\u062A") << 4;
      // alef; yeh and keheh joined; the yeh's two dots below
      QTest::newRow(qPrintable(s + " one")) << s << QStringLiteral("\u0627\u06CC\u06A9") << 3;
      // khah and alef; noon and dal; alef; noon: three dots
      QTest::newRow(qPrintable(s + " family")) << s << QStringLiteral("\u062E\u0627\u0646\u062F\u0627\u0646") << 7;
      // seen, beh and zain joined; yeh and alef; noon ghunna: a dot, a dot and a pair
      QTest::newRow(qPrintable(s + " vegetables")) << s << QStringLiteral("\u0633\u0628\u0632\u06CC\u0627\u06BA") << 6;
      // heh, feh, teh and yeh barree joined, the heh's head below; keheh and yeh barree; dal;
      // noon and its dot
      QTest::newRow(qPrintable(s + " days of the week"))
          << s << QStringLiteral("\u06C1\u0641\u062A\u06D2 \u06A9\u06D2 \u062F\u0646") << 8;
    }
  }
  void nastaliqWordsKeepTheirDotsApart() {
    QFETCH(QString, screen);
    QFETCH(QString, word);
    QFETCH(int, pieces);
    AppDriver d;
    startApp(d, studyfixtures::personaOf(screen));
    TextOptions o;
    o.text = word;
    o.font = app().FONT_Urdu;
    o.fontSize = 20;
    auto* t = new Text(Runtime::instance().stage(), o);
    t->setPosition(app().w, app().h);
    const QImage picture = renderObject(t, Runtime::instance().pixelsPerUnit());
    const Strokes s = strokesOf(picture, false);
    const QString shot =
        AppDriver::shotPath(QStringLiteral("nastaliq-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    picture.save(shot);
    QVERIFY2(
        s.pieces == pieces,
        qPrintable(
            QStringLiteral("%1 pieces of ink where the word has %2 (picture %3)").arg(s.pieces).arg(pieces).arg(shot)));
  }

  // Typed text is drawn as the stage draws its own texts, at the screen's scale (a field
  // copied at the view's slightly smaller scale and stretched came out blurred and larger),
  // and it stands out from the placeholder, which is what the same word reads like unfilled.
  void typedTextStandsOut_data() { addScreenSizes(); }
  void typedTextStandsOut() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    startApp(d, p);
    Runtime& rt = Runtime::instance();
    const QString word = QStringLiteral("Passwords kept");
    varnelle::TextFieldBackground bo;
    bo.y = 0.15 * app().H;
    // A pale ground of its own: no red of the screen beside the field.
    auto* ground = new Rect(rt.stage(), app().w, *bo.y, app().W, 80);
    ground->setFill(varnelle::COLORS.lightSkin);

    // In the body font: the field's text and the stage's, letter for letter the same size.
    varnelle::TextFieldSettings body;
    body.font = app().FONT1;
    varnelle::AppTextField* field = varnelle::newTextField(rt.stage(), bo, body);
    field->setText(word);
    d.advance(20);
    const RedInk typed = redInk(rt.renderRegion(field->contentBounds()));
    field->removeSelf();
    TextOptions to;
    to.text = word;
    to.font = app().FONT1;
    to.fontSize = body.size;
    auto* text = new Text(rt.stage(), to);
    text->setTextColor(varnelle::COLORS.red);
    text->setPosition(app().w, *bo.y);
    d.advance(20);
    const RedInk own = redInk(rt.renderRegion(text->contentBounds().adjusted(-4, -4, 4, 4)));
    text->removeSelf();
    QVERIFY(!typed.bounds.isEmpty() && !own.bounds.isEmpty());
    // As tall, and as sharp: a blurred text has few pixels of its full colour, most of its
    // ink being a smear at the edges of its letters.
    const double sharp = double(typed.solid) / typed.pixels, ownSharp = double(own.solid) / own.pixels;
    QVERIFY2(std::abs(typed.bounds.height() - own.bounds.height()) <= 1 && sharp >= 0.85 * ownSharp,
             qPrintable(QStringLiteral("typed %1 pixels high, %2 % of its ink of full colour; the stage's own text %3 "
                                       "pixels high, %4 %")
                            .arg(typed.bounds.height())
                            .arg(100 * sharp, 0, 'f', 0)
                            .arg(own.bounds.height())
                            .arg(100 * ownSharp, 0, 'f', 0)));

    // In the fields' own font: the word typed against the word as a placeholder.
    auto shotOf = [&](const QString& typedText, const QString& placeholder) {
      varnelle::AppTextField* f = varnelle::newTextField(rt.stage(), bo);
      f->setPlaceholder(placeholder);
      f->setText(typedText);
      d.advance(20);
      const QImage img = rt.renderRegion(f->contentBounds());
      f->removeSelf();
      d.advance(20);
      return img;
    };
    const QImage empty = shotOf(QString(), QString());
    const double typedInk = inkOver(shotOf(word, QString()), empty);
    const double placeholderInk = inkOver(shotOf(QString(), word), empty);
    QVERIFY(placeholderInk > 0);
    QVERIFY2(typedInk >= 2 * placeholderInk, qPrintable(QStringLiteral("typed text %1 times as dark as the placeholder")
                                                            .arg(typedInk / placeholderInk, 0, 'f', 2)));
  }

  // A sentence that holds a right-to-left name reads in its own direction: the name where
  // the sentence puts it, at its start, and the English after it (an Urdu name first made
  // the whole line right-to-left, its words in mirrored order).
  void sentenceKeepsItsDirection_data() {
    QTest::addColumn<QString>("name");
    const QString urdu = QStringLiteral("\u0639\u0644\u06CC");  // short enough for the row to show it whole
    QTest::newRow("challenge, an Urdu name") << urdu;
    QTest::newRow("challenge, an Urdu name and digits") << (urdu + " 12");
    QTest::newRow("challenge, a Latin name") << QStringLiteral("Amira");
  }
  void sentenceKeepsItsDirection() {
    QFETCH(QString, name);
    AppDriver d;
    startApp(d);
    const QJsonObject record{{"objectId", "m1"},
                             {"matchChapterNo", 5},
                             {"player1", QJsonObject{{"objectId", "p1"}, {"name", name}}},
                             {"player2", QJsonObject{{"objectId", "p2"}, {"name", "Bilal"}}}};
    varnelle::matchLists::NewRowOptions o;
    o.text = varnelle::matchLists::challengeText(record);
    varnelle::matchLists::Row* row = varnelle::matchLists::NewRow(Runtime::instance().stage(), o);
    QVERIFY(row && row->line);
    QVERIFY(row->line->text().contains("wants to challenge you in chapter 5."));
    // The name alone, in the row's font and size, starts the line.
    TextOptions no;
    no.text = name;
    no.font = row->line->fontName();
    no.fontSize = row->line->fontSize();
    auto* alone = new Text(Runtime::instance().stage(), no);
    const std::vector<int> line = columnInk(renderObject(row->line, 4));
    const std::vector<int> start = columnInk(renderObject(alone, 4));
    QVERIFY(!start.empty() && line.size() > start.size());
    int differ = 0, total = 0;
    for (size_t x = 0; x < start.size(); ++x) {
      differ += std::abs(line[x] - start[x]);
      total += start[x];
    }
    QVERIFY2(differ <= total / 10, qPrintable(QStringLiteral("the line does not begin with the name: %1 of %2 "
                                                             "inked pixels differ in its first %3 columns")
                                                  .arg(differ)
                                                  .arg(total)
                                                  .arg(start.size())));
  }
};

QTEST_MAIN(TextDrawingTest)
#include "test_textDrawing.moc"
