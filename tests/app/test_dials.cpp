// The dials and countdowns: the percentage dial as drawn, the question timer on the
// app's clock, the 3-2-1-GO countdown and the stopwatch.
#include <QtTest>

#include <QImage>

#include "app.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "support/driver.h"
#include "utilities/Counter.h"
#include "utilities/colors.h"
#include "utilities/percentageDial.h"
#include "utilities/timerCounter.h"
#include "utilities/timerDial.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::Counter;
namespace percentageDial = varnelle::percentageDial;
namespace timerDial = varnelle::timerDial;
namespace timerCounter = varnelle::timerCounter;

namespace {

// One frame at 60 frames a second, about 16.67 ms. The tests that watch frame by frame advance the
// clock by this step.
constexpr double kFrame = 1000.0 / 60;

// Places a dial on the stage root with the timer's three pictures, so stage coordinates can be
// used directly when its pixels are read back. The light colour marks the empty part and the red
// the filled part, which is what quarters() tells apart.
percentageDial::Dial* makeDial(double x, double y, double size) {
  percentageDial::Options o;
  o.x = x;
  o.y = y;
  o.size = size;
  o.backFile = "assets/images/progressBar/timer/back.png";
  o.leftDialFile = "assets/images/progressBar/timer/left.png";
  o.rightDialFile = "assets/images/progressBar/timer/right.png";
  o.backColor = COLORS.lightSkin;
  o.frontColor = COLORS.red;
  return percentageDial::create(Runtime::instance().stage(), o);
}

// Which of the dial's quarters are filled, clockwise from the top right: "F" filled, "-"
// empty, "?" neither colour. Each quarter is read at its middle, halfway to the rim.
QString quarters(percentageDial::Dial* dial) {
  // The region is centred on the dial and reaches 60 units each way, so a dial of size 100 fits
  // with a margin of 10.
  const QRectF area(dial->x() - 60, dial->y() - 60, 120, 120);
  const QImage img = Runtime::instance().renderRegion(area);
  // The rendered image may have more pixels than the region has units, so sample points are scaled
  // by this factor before the pixel is read.
  const double k = img.width() / area.width();
  QString out;
  for (double deg : {45.0, 135.0, 225.0, 315.0}) {
    const double a = qDegreesToRadians(deg - 90);  // 0 degrees is straight up, clockwise
    // For 45 degrees the angle becomes -45, giving a point about 17.7 right of and 17.7 above the
    // centre, in the top right quarter. The radius of 25 is halfway to the rim only for a dial of
    // size 100, so a caller with another size has to change it too.
    const QPointF p(dial->x() + 25 * std::cos(a), dial->y() + 25 * std::sin(a));
    const QColor c = img.pixelColor(int((p.x() - area.left()) * k), int((p.y() - area.top()) * k));
    // The thresholds leave a gap between the two colours. A pixel that is neither clearly red nor
    // clearly light gives "?", which matches no expected string, so a misplaced or missing picture
    // fails the test.
    if (c.red() > c.green() + 40 && c.red() < 200)
      out += 'F';
    else if (c.red() > 200 && c.green() > 190)
      out += '-';
    else
      out += '?';
  }
  return out;
}

void startApp(AppDriver& d) {
  d.start();
  d.advance(100);
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to supply the
// rows. Each test starts its own AppDriver before it builds anything on the stage, and time passes
// through d.advance(), so the exact millisecond checks don't depend on the speed of the machine.
class DialsTest : public QObject {
  Q_OBJECT

 private slots:
  // --- The percentage dial ------------------------------------------------------

  void dialFill_data() {
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<QString>("filled");
    QTest::newRow("0") << QList<double>{0} << "----";
    QTest::newRow("25") << QList<double>{25} << "F---";
    QTest::newRow("50") << QList<double>{50} << "FF--";
    QTest::newRow("75") << QList<double>{75} << "FFF-";
    QTest::newRow("100") << QList<double>{100} << "FFFF";
    // Going back from full has to undo what the second half changed. 30 percent is 108 degrees,
    // short of the sample at 135, so one quarter reads as filled. In the next row 60 percent is
    // 216 degrees, short of the sample at 225, so two do.
    QTest::newRow("full then back to 30") << QList<double>{100, 30} << "F---";
    QTest::newRow("full then back to 60") << QList<double>{100, 60} << "FF--";
    QTest::newRow("full then 0") << QList<double>{100, 0} << "----";
    // Percentages outside the range are held at its ends: 150 draws as 100 and -20 as 0.
    QTest::newRow("above 100") << QList<double>{150} << "FFFF";
    QTest::newRow("below 0") << QList<double>{60, -20} << "----";
  }
  void dialFill() {
    QFETCH(QList<double>, steps);
    QFETCH(QString, filled);
    AppDriver d;
    startApp(d);
    auto* dial = makeDial(160, 200, 100);
    // The steps follow each other with no frame between them, so the drawing must depend on the
    // last value and not on the ones before it.
    for (double p : steps) dial->setPercent(p);
    d.advance(20);
    QCOMPARE(quarters(dial), filled);
  }

  void dialPieces() {
    AppDriver d;
    startApp(d);
    auto* dial = makeDial(100, 100, 80);
    // Bottom to top, each half 40 × 80 and turning about the centre.
    QCOMPARE(dial->children(),
             (std::vector<DisplayObject*>{dial->rightBack, dial->leftDial, dial->leftBack, dial->rightDial}));
    for (Image* half : {dial->rightBack, dial->leftDial, dial->leftBack, dial->rightDial}) {
      QCOMPARE(half->width(), 40.0);
      QCOMPARE(half->height(), 80.0);
      QCOMPARE(half->pos(), QPointF(0, 0));
    }
    QVERIFY(!dial->leftDial->isVisible());
    QVERIFY(!dial->rightDial->isVisible());
    // One percent is 3.6 degrees, so 25 percent turns the left dial by 90. The right dial stays
    // hidden because the first half of the circle is the left dial's alone.
    dial->setPercent(25);
    QCOMPARE(dial->leftDial->rotation(), 90.0);
    QVERIFY(!dial->rightDial->isVisible());
    dial->setPercent(75);
    // Past 50 percent the left dial stays at its full 180 degrees and the right dial turns by the
    // rest: (75 - 50) * 3.6 = 90.
    QCOMPARE(dial->leftDial->rotation(), 180.0);
    QCOMPARE(dial->rightDial->rotation(), 90.0);
    QVERIFY(dial->leftBack->isVisible() && dial->rightBack->isVisible());
    // At full the two back halves are hidden, so none of the empty colour can show behind the
    // filled halves.
    dial->setPercent(100);
    QVERIFY(!dial->leftBack->isVisible() && !dial->rightBack->isVisible());
  }

  // The dials at 0, 25, 50, 75 and 100 percent and a question timer at 7 s, as drawn.
  void dialsScreenshot() {
    AppDriver d;
    startApp(d);
    const QList<double> percents{0, 25, 50, 75, 100};
    // The centres run from 40 to 280 in steps of 60, which leaves 10 units between dials of size
    // 50.
    for (int i = 0; i < percents.size(); ++i) makeDial(40 + 60 * i, 120, 50)->setPercent(percents[i]);
    // The options are empty, so this timer has no callback to run. It is stopped well before its
    // end by the length of the test.
    auto* t = timerDial::create(Runtime::instance().stage(), {});
    t->setPosition(app().w, 220);
    t->start();
    d.advance(3000);
    QCOMPARE(t->text->text(), QString("7"));
    QVERIFY(d.screenshot(AppDriver::shotPath("dials")));
  }

  // --- The question timer -------------------------------------------------------

  void questionTimerCountsDown() {
    AppDriver d;
    startApp(d);
    int calls = 0;
    auto* t = timerDial::create(Runtime::instance().stage(), {[&] { ++calls; }});
    t->setPosition(160, 100);
    // The text stays empty until start(), which shows the full 10 at once without waiting for a
    // tick.
    QCOMPARE(t->text->text(), QString());
    t->start();
    QCOMPARE(t->text->text(), QString("10"));
    QCOMPARE(timerDial::currentTimerCount(), 10);
    QCOMPARE(t->dial->percent(), 0.0);
    for (int s = 1; s <= 10; ++s) {
      // Stopping 1 ms short of each second pins the change to the exact millisecond: after 999 ms
      // the text is still 10, after 1000 ms it is 9 and the dial stands at 10 percent.
      d.advance(999);
      QCOMPARE(t->text->text(), QString::number(11 - s));  // not yet
      d.advance(1);
      QCOMPARE(t->text->text(), QString::number(10 - s));
      QCOMPARE(timerDial::currentTimerCount(), 10 - s);
      QCOMPARE(t->dial->percent(), 10.0 * s);
      QCOMPARE(calls, s == 10 ? 1 : 0);
    }
    // Time goes on after zero to show that the callback isn't repeated and the count doesn't drop
    // below 0.
    d.advance(5000);
    QCOMPARE(calls, 1);
    QCOMPARE(t->text->text(), QString("0"));
  }

  void questionTimerPauseKeepsTheTimeLeft() {
    AppDriver d;
    startApp(d);
    int calls = 0;
    auto* t = timerDial::create(Runtime::instance().stage(), {[&] { ++calls; }});
    t->start();
    d.advance(3000);
    t->pause();
    QCOMPARE(timerDial::currentTimerCount(), 7);
    d.advance(20000);
    QCOMPARE(timerDial::currentTimerCount(), 7);
    QCOMPARE(calls, 0);
    t->resume();
    // With the 3000 ms before the pause this makes 9900 ms of running time, so one second still
    // shows. The next 100 ms complete the 10 seconds, and the 20 seconds spent paused count for
    // nothing.
    d.advance(6900);
    QCOMPARE(calls, 0);
    QCOMPARE(timerDial::currentTimerCount(), 1);
    d.advance(100);
    QCOMPARE(calls, 1);
    QCOMPARE(timerDial::currentTimerCount(), 0);
  }

  void questionTimerEndsAQuestionOnce_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("started again mid-question") << "restart";
    QTest::newRow("a new timer built mid-question") << "rebuild";
    QTest::newRow("its screen goes") << "remove";
    QTest::newRow("stopped") << "stop";
  }
  // However a running question is interrupted, its first run must not call back later. The
  // interruption comes at 5 seconds, and the long wait at the end gives a leftover run time to
  // show itself.
  void questionTimerEndsAQuestionOnce() {
    QFETCH(QString, road);
    AppDriver d;
    startApp(d);
    int first = 0, second = 0;
    auto* t = timerDial::create(Runtime::instance().stage(), {[&] { ++first; }});
    t->start();
    d.advance(5000);
    if (road == "restart") {
      t->start();
      QCOMPARE(t->text->text(), QString("10"));
      QCOMPARE(t->dial->percent(), 0.0);
      // This point is 14900 ms after the first start, so the first run would already have ended
      // had start() left it going. The new run ends 10000 ms after the restart.
      d.advance(9900);
      QCOMPARE(first, 0);
      d.advance(200);
      QCOMPARE(first, 1);
    } else if (road == "rebuild") {
      auto* next = timerDial::create(Runtime::instance().stage(), {[&] { ++second; }});
      // Building a timer makes it the current one at once, so the shared count reads 10 even
      // before it is started.
      QCOMPARE(timerDial::current(), next);
      QCOMPARE(timerDial::currentTimerCount(), 10);
      next->start();
      d.advance(10100);
      QCOMPARE(second, 1);
    } else if (road == "remove") {
      t->removeSelf();
      d.advance(20);
      QCOMPARE(timerDial::currentTimerCount(), 0);
    } else {
      t->stop();
      QCOMPARE(t->text->text(), QString("5"));  // the dial and text stay as they are
      QCOMPARE(t->dial->percent(), 50.0);
    }
    d.advance(20000);
    QCOMPARE(first, road == "restart" ? 1 : 0);
    QCOMPARE(second, road == "rebuild" ? 1 : 0);
  }

  void questionTimerIdleOperations() {
    AppDriver d;
    startApp(d);
    int calls = 0;
    auto* t = timerDial::create(Runtime::instance().stage(), {[&] { ++calls; }});
    // None of these calls may start a timer that was never started. The wait of 11 seconds is
    // longer than a full run, so a wrongly started one would call back.
    t->pause();
    t->resume();
    t->stop();
    d.advance(11000);
    QCOMPARE(calls, 0);
    QCOMPARE(t->text->text(), QString());
    QVERIFY(!t->running());
  }

  // --- The countdown ------------------------------------------------------------

  void countdownRunsFourPointEightSeconds() {
    AppDriver d;
    startApp(d);
    // Something below that would take a touch.
    int touchesBelow = 0;
    // This rectangle counts the touches that get through to it. While the countdown runs it must
    // get none, and after the end a tap must reach it, which also proves that the tap position is
    // right.
    auto* below = new Rect(Runtime::instance().stage(), app().w, app().h, 100, 100);
    below->addEventListener("touch", [&](Event&) {
      ++touchesBelow;
      return true;
    });
    int done = 0;
    auto* c = Counter::create(Runtime::instance().stage(), {[&] { ++done; }, false});
    c->setPosition(app().w, app().h);
    QCOMPARE(c->text->text(), QString("3"));
    QCOMPARE(c->text->xScale(), 0.01);
    QStringList shown;
    double t = 0;
    auto runTo = [&](double until) {
      while (t + kFrame < until) {
        d.advance(kFrame);
        t += kFrame;
        // A text is noted once it is more than half opaque and differs from the last one noted, so
        // the list holds the order of the steps and not one entry per frame.
        if (c->text->alpha() > 0.5 && (shown.isEmpty() || shown.last() != c->text->text())) shown << c->text->text();
      }
    };
    for (double tapAt : {500.0, 2500.0, 4600.0}) {
      runTo(tapAt);
      d.tapAt(app().w, app().h);
      // A tap takes time on the app's clock as well, and t has to include those 66 ms to stay in
      // step with it.
      t += 66;
    }
    runTo(4790);
    QCOMPARE(shown, (QStringList{"3", "2", "1", "GO"}));
    QCOMPARE(touchesBelow, 0);
    QCOMPARE(done, 0);
    QVERIFY(c->isVisible());
    // This brings the total to 4820 ms, just past the end at 4.8 seconds, whatever fraction of a
    // frame runTo() left over.
    d.advance(4820 - t);
    QCOMPARE(done, 1);
    QVERIFY(!c->isVisible());
    d.tapAt(app().w, app().h);
    QVERIFY(touchesBelow > 0);
    d.advance(5000);
    QCOMPARE(done, 1);
  }

  void countdownBlurredBack() {
    AppDriver d;
    startApp(d);
    auto* c = Counter::create(Runtime::instance().stage(), {[] {}, true});
    c->setPosition(app().w, app().h);
    // The blurred picture appears between 240 and 260 ms after creation, so the test looks on both
    // sides of that point.
    d.advance(240);
    QVERIFY(!c->blurred);
    d.advance(20);
    QVERIFY(c->blurred);
    QVERIFY(c->shade);
    QCOMPARE(c->shade->fill().color.a, 0.5);
    QCOMPARE(c->blurred->width(), app().W);
    // Blocker, blurred screen, shade, then the count on top.
    const auto kids = c->children();
    QCOMPARE(kids.back(), static_cast<DisplayObject*>(c->text));
    QVERIFY(std::find(kids.begin(), kids.end(), c->blurred) < std::find(kids.begin(), kids.end(), c->shade));
    // The counter itself sits at an offset, so the picture has to be shifted back within it to
    // cover the screen exactly.
    QCOMPARE(c->blurred->contentBounds(), QRectF(0, 0, app().W, app().H));
  }

  void countdownEndedEarly_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("cancelled") << false;
    QTest::newRow("its screen goes") << true;
  }
  void countdownEndedEarly() {
    QFETCH(bool, removed);
    AppDriver d;
    startApp(d);
    int done = 0;
    auto* c = Counter::create(Runtime::instance().stage(), {[&] { ++done; }, true});
    d.advance(2000);
    // QPointer turns null when its object is deleted, so the removed row can check for deletion
    // without touching the counter again. A cancelled counter still exists, hidden and finished.
    QPointer<Counter> kept(c);
    if (removed)
      c->removeSelf();
    else
      c->cancel();
    d.advance(6000);
    QCOMPARE(done, 0);
    if (removed)
      QVERIFY(!kept);
    else
      QVERIFY(!c->isVisible() && c->finished());
  }

  // --- The stopwatch ------------------------------------------------------------

  void stopwatchCountsHundredths() {
    AppDriver d;
    startApp(d);
    int calls = 0;
    auto* s = timerCounter::create(Runtime::instance().stage(), {[&] { ++calls; }});
    QCOMPARE(s->text->text(), QString());
    s->start();
    QCOMPARE(s->text->text(), QString("00:00"));
    QStringList texts;
    for (int i = 0; i < 34; ++i) {
      d.advance(kFrame);
      texts << s->text->text();
    }
    QCOMPARE(texts.first(), QString("00:03"));
    // Each tick adds 3 hundredths, so the 33rd tick, at index 32, shows 99 and the 34th rolls over
    // to the next second.
    QCOMPARE(texts.at(32), QString("00:99"));
    QCOMPARE(texts.at(33), QString("01:00"));
    // Every second has 34 ticks; the callbacks begin once the fifth second is reached.
    while (s->seconds() < 5) {
      QCOMPARE(calls, 0);
      d.advance(kFrame);
    }
    QCOMPARE(s->text->text(), QString("05:00"));
    QCOMPARE(calls, 0);
    // Reaching 05:00 doesn't call back yet; the first call comes one tick later, at 05:03. That is
    // also the value the pause must hold for the next 500 ms.
    d.advance(kFrame);
    QCOMPARE(calls, 1);
    s->pause();
    d.advance(500);
    QCOMPARE(s->text->text(), QString("05:03"));
    s->resume();
    d.advance(kFrame);
    QCOMPARE(s->text->text(), QString("05:06"));
    s->stop();
    const int atStop = calls;
    d.advance(1000);
    QVERIFY(!s->text->isVisible());
    QVERIFY(calls <= atStop + 1);  // a call already asked for 1 ms earlier may still land
    const int settled = calls;
    d.advance(1000);
    QCOMPARE(calls, settled);
  }
};

// Supplies main() for this test program. The moc file is included below because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_MAIN(DialsTest)
#include "test_dials.moc"
