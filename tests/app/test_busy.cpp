// The busy overlay, the spinners and the information text.
#include <QtTest>

#include "app.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "support/driver.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"

using namespace testsupport;
using namespace platform;
using varnelle::ActivityIndicator;
using varnelle::app;
using varnelle::COLORS;
using varnelle::InformationText;

namespace {
// The tests below use app() and the current scene's view right after this call, so the app has to
// be started and given time to open its first screen.
void startHome(AppDriver& d) {
  d.start();
  d.advance(700);
}
}  // namespace

// QtTest runs each private slot as a test of its own, in the order of declaration. Each one makes
// its own AppDriver and calls startHome, so none relies on what an earlier one left behind.
class BusyTest : public QObject {
  Q_OBJECT

 private slots:
  // While it plays nothing below takes a touch and the back key does nothing at all.
  void swallowsTouchesAndTheBackKey() {
    AppDriver d;
    startHome(d);
    int releases = 0, backs = 0;
    varnelle::newButton::Options o;
    o.label = "Sign In";
    o.onRelease = [&](Event&) {
      ++releases;
      return true;
    };
    auto* b = varnelle::newButton::create(composer::currentScene()->view, o);
    b->setPosition(160, 300);
    // Replaces the handler the back key reaches, so that a press getting past the overlay is
    // counted.
    app().globalBackButton = [&] { ++backs; };
    ActivityIndicator* busy = app().activityIndicator;
    busy->play(true, "Signing in");
    QVERIFY(busy->isPlaying());
    d.tapAt(160, 300);
    d.tapAt(20, 20);
    QCOMPARE(releases, 0);
    // Swallowed: handled, so the platform does not see it either.
    QVERIFY(Runtime::instance().dispatchKey({"back", "up"}));
    QCOMPARE(backs, 0);
    // The same tap and key are repeated after stop. Without this, the zero counts above could also
    // come from a misplaced button or a handler that is never reached.
    busy->stop();
    d.tapAt(160, 300);
    QCOMPARE(releases, 1);
    d.pressBack();
    QCOMPARE(backs, 1);
  }

  void playAndStop() {
    AppDriver d;
    startHome(d);
    ActivityIndicator* busy = app().activityIndicator;
    // Stopped: nothing shows, and the rectangle takes no touches.
    QVERIFY(!busy->panel()->isVisible() && !busy->text()->isVisible());
    QCOMPARE(busy->rect()->alpha(), 0.0);
    QVERIFY(!busy->rect()->hitTestable());
    busy->play(true, "Loading");
    QCOMPARE(busy->rect()->alpha(), 0.5);
    QCOMPARE(busy->text()->text(), QString("Loading"));
    // With a text the panel is 120 by 100 and centred 10 below the screen's middle, which is (w,
    // h). For w = 160 and h = 240 that gives left 100 and top 200.
    QCOMPARE(busy->panel()->contentBounds(), QRectF(app().w - 60, app().h + 10 - 50, 120, 100));
    QCOMPARE(busy->spinner()->animation()->xScale(), 0.8);
    QCOMPARE(busy->text()->y(), app().h + 45);
    QCOMPARE(busy->text()->fill().color, COLORS.red);
    // It stands above everything, screens and dialogs that came before it.
    auto* stage = Runtime::instance().stage();
    QCOMPARE(stage->child(stage->numChildren() - 1), busy);
    // A second play replaces the text; one stop hides everything.
    busy->play(true, "Preparing quiz");
    QCOMPARE(d.findAll([](DisplayObject* o) { return o->textContent() == "Loading"; }).size(), 0);
    QVERIFY(d.findText("Preparing quiz"));
    // The spinner must hold a single picture after two plays; a second one would mean that play
    // adds a picture without removing the last.
    QCOMPARE(d.findAll([busy](DisplayObject* o) { return o->parentItem() == busy->spinner(); }).size(), 1);
    busy->stop();
    QVERIFY(!busy->isPlaying());
    QVERIFY(!busy->panel()->isVisible() && !busy->text()->isVisible());
    // stop also undoes the layout made for the text: 100 by 100 again, centred on (w, h). For w =
    // 160 and h = 240 that is left 110 and top 190.
    QCOMPARE(busy->panel()->contentBounds(), QRectF(app().w - 50, app().h - 50, 100, 100));
    QVERIFY(!busy->spinner()->animation());
    // A stop without a running play is allowed and changes nothing.
    busy->stop();
    QVERIFY(!busy->isPlaying());
    // Played without a text: the panel keeps its size and no text shows.
    busy->play(false);
    QVERIFY(!busy->text()->isVisible());
    QCOMPARE(busy->panel()->contentBounds().width(), 100.0);
    QCOMPARE(busy->spinner()->animation()->xScale(), 1.0);
    busy->stop();
  }

  // Without play options the overlay shows its text as it was built to.
  void playWithoutOptions() {
    AppDriver d;
    startHome(d);
    varnelle::BusyOverlayOptions o;
    o.enableText = true;
    o.text = "Finalising";
    ActivityIndicator* own = ActivityIndicator::newBig(o);
    // play without arguments falls back on the options given at construction, so this overlay
    // shows its text while the app's own, played the same way below, shows none.
    own->play();
    QVERIFY(own->text()->isVisible());
    QCOMPARE(own->text()->text(), QString("Finalising"));
    own->stop();
    app().activityIndicator->play();
    QVERIFY(!app().activityIndicator->text()->isVisible());
  }

  void longTextShrinksAndStaysSmaller() {
    AppDriver d;
    startHome(d);
    ActivityIndicator* busy = app().activityIndicator;
    QCOMPARE(busy->text()->fontSize(), 12.0);
    busy->play(true, "Uploading user photo to the server");
    QVERIFY(busy->text()->fontSize() < 12);
    QVERIFY(busy->text()->width() <= 120);
    // The reduced size is kept for later texts, even for one that would fit at 12. The check for
    // 12 therefore has to come before the long text.
    const double size = busy->text()->fontSize();
    busy->play(true, "Loading");
    QCOMPARE(busy->text()->fontSize(), size);
    busy->stop();
  }

  void spinnerTurns() {
    AppDriver d;
    startHome(d);
    auto* small = ActivityIndicator::newSmall(composer::currentScene()->view);
    small->setPosition(160, 400);
    small->play();
    QVERIFY(small->isPlaying());
    Image* picture = small->animation();
    QCOMPARE(picture->path(), QString("assets/images/activityIndicator.png"));
    QVERIFY(picture->loaded());
    QCOMPARE(small->contentBounds().size(), QSizeF(37, 37));
    const double before = picture->rotation();
    d.advance(100);
    // A lower bound of 75 degrees in 100 ms; a faster turn passes too.
    QVERIFY(picture->rotation() >= before + 75);
    small->stop();
    d.advance(20);
    // The picture is fetched anew here because stop drops it; the pointer taken earlier must not
    // be used any more.
    QVERIFY(!small->isPlaying() && !small->animation());
  }

  void busyScreenshot() {
    AppDriver d;
    startHome(d);
    app().activityIndicator->play(true, "Loading");
    d.advance(100);
    QVERIFY(d.screenshot(AppDriver::shotPath("busy-loading")));
    app().activityIndicator->stop();
  }

  // --- Information text -------------------------------------------------------------

  void informationTexts_data() {
    QTest::addColumn<bool>("withHeading");
    QTest::newRow("heading and message") << true;
    QTest::newRow("message only") << false;
  }
  void informationTexts() {
    QFETCH(bool, withHeading);
    AppDriver d;
    startHome(d);
    // A default-built part means "no heading". Setting its colour on the next line does not make
    // it count as present, and headingText() stays null.
    auto heading = withHeading ? InformationText::heading("You have no friend?") : varnelle::InformationTextPart{};
    heading.color = COLORS.red;
    auto message = InformationText::message("Search your friends and add them.");
    message.color = COLORS.green;  // the message is red whatever it names
    auto* info = InformationText::create(composer::currentScene()->view, heading, message);
    QCOMPARE(info->alpha(), 0.0);
    QCOMPARE(info->messageText()->fill().color, COLORS.red);
    QCOMPARE(info->messageText()->contentBounds().center(), QPointF(app().w, app().h));
    QCOMPARE(info->messageText()->fontSize(), 18.0);
    QCOMPARE(info->messageText()->width(), app().W);
    if (withHeading) {
      QCOMPARE(info->headingText()->fill().color, COLORS.red);
      QCOMPARE(info->headingText()->fontSize(), 24.0);
      const double top = info->messageText()->contentBounds().top();
      // The message keeps the middle and the heading is placed from its top edge: with a top of
      // 220 and a heading 30 high, y is 220 - 24 = 196.
      QCOMPARE(info->headingText()->y(), top - 0.8 * info->headingText()->height());
    } else {
      QVERIFY(!info->headingText());
    }
    info->show();
    d.advance(270);
    QCOMPARE(info->alpha(), 1.0);
  }

  void informationTextFades() {
    AppDriver d;
    startHome(d);
    // With no message part, the heading itself takes the middle of the screen.
    auto* info = InformationText::create(composer::currentScene()->view, InformationText::heading(), {});
    QCOMPARE(info->headingText()->contentBounds().center(), QPointF(app().w, app().h));
    QCOMPARE(info->headingText()->fill().color, Color(1, 1, 1));
    info->show(100);
    d.advance(120);
    info->hide(200);
    // Halfway through the 200 ms fade. Only a value strictly between 0 and 1 is asked for, so the
    // test does not depend on the exact curve.
    d.advance(100);
    const double half = info->alpha();
    QVERIFY(half > 0 && half < 1);
    // show during a running hide stops the fade-out and fades back in.
    info->show(200);
    d.advance(220);
    QCOMPARE(info->alpha(), 1.0);
    info->hide(100);
    info->cancelTrans();
    // Twice the length of the cancelled fade, so a hide that was still running would have brought
    // alpha down by now.
    d.advance(200);
    QCOMPARE(info->alpha(), 1.0);
  }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in a
// .cpp file, and its meta-object code has to be compiled together with the class.
QTEST_MAIN(BusyTest)
#include "test_busy.moc"
