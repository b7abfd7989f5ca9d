// The engine layer on its own: clock, timers, tweens, touches and the scene manager.
#include <QtTest>

#include <QFontInfo>
#include <QGlyphRun>
#include <QGraphicsView>
#include <QRawFont>
#include <QTextLayout>

#include "platform/composer.h"
#include "platform/display.h"
#include "platform/fontFaces.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "support/desktop.h"
#include "support/engine.h"
#include "support/ink.h"

using namespace platform;

namespace {
// Collects the scene hooks in the order they ran, as "scene:hook" with a phase or overlay name
// behind some. init() empties it, and tests clear it again to look at one step alone.
QStringList g_events;

// A scene that does nothing but note its hooks in g_events, so that tests can compare the whole
// order of a change as one list.
class Probe : public Scene {
 public:
  void create(const SceneEvent&) override {
    g_events << sceneName + ":create";
    auto* r = new Rect(view, 10, 10, 20, 20);
    r->name = sceneName + "-rect";
  }
  void show(const SceneEvent& e) override { g_events << sceneName + ":show:" + nameOf(e.phase); }
  void hide(const SceneEvent& e) override { g_events << sceneName + ":hide:" + nameOf(e.phase); }
  void destroy(const SceneEvent&) override { g_events << sceneName + ":destroy"; }
  // sceneName is the scene being told and e.sceneName the overlay, which gives
  // "A:overlayBegin:Ov".
  void overlayBegin(const SceneEvent& e) override { g_events << sceneName + ":overlayBegin:" + e.sceneName; }
  void overlayEnded(const SceneEvent& e) override { g_events << sceneName + ":overlayEnded:" + e.sceneName; }
};
}  // namespace

// Runs the engine by hand: init() starts a fresh Runtime for each test, and rt->advance() moves
// its clock, so timers, tweens, idle calls and scene changes happen only when a test lets time
// pass. Touches and keys are sent in through rt as well, and listeners or Probe scenes note what
// reached them. Tests that need other options destroy the runtime and start their own, which
// cleanup() then takes down.
class EngineTest : public QObject {
  Q_OBJECT
  Runtime* rt = nullptr;

 private slots:
  void init() {
    rt = testsupport::startEngine();
    g_events.clear();
    // One class serves all three names; the notes are told apart by sceneName.
    for (const char* n : {"A", "B", "Ov"}) composer::registerScene(n, [] { return new Probe; });
  }
  void cleanup() {
    // The reverse of init(): the composer gives up its scenes while the runtime they were shown in
    // still exists.
    composer::reset();
    Runtime::destroy();
  }

  void contentArea_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("suffix");
    // The width is fixed and the height follows the screen's shape: 320 * 1280 / 720 is about
    // 568.9. The scale is 720 / 320 = 2.25, past the 1.5 of @2x but short of the 3 of @4x.
    QTest::newRow("9:16 phone") << 320.0 << QSize(720, 1280) << 320.0 * 16 / 9 << "@2x";
    // A scale of 320 / 320 = 1 reaches neither limit, so images carry no suffix.
    QTest::newRow("small phone") << 320.0 << QSize(320, 480) << 480.0 << "";
    // 480 / 320 is exactly 1.5, which shows that a limit itself already counts as reached.
    QTest::newRow("1.5 scale") << 320.0 << QSize(480, 800) << 800.0 * 320 / 480 << "@2x";
    QTest::newRow("3.375 scale") << 320.0 << QSize(1080, 1920) << 568.0 + 8.0 / 9 << "@4x";
    // With a content width of 360 the scale is 1536 / 360, about 4.27, and the height 360 * 2048 /
    // 1536 = 480.
    QTest::newRow("tablet width") << 360.0 << QSize(1536, 2048) << 480.0 << "@4x";
  }
  void contentArea() {
    QFETCH(double, width);
    QFETCH(QSize, pixels);
    QFETCH(double, height);
    QFETCH(QString, suffix);
    // init() has already started an engine with the default options, so it has to go before one
    // with this row's options is started.
    Runtime::destroy();
    RuntimeOptions o;
    o.contentWidth = width;
    o.screenPixels = pixels;
    o.imageSuffixes = {{"@2x", 1.5}, {"@4x", 3}};
    rt = testsupport::startEngine(o);
    QCOMPARE(rt->contentWidth(), width);
    QVERIFY(qAbs(rt->contentHeight() - height) < 1e-9);
    QCOMPARE(rt->imageSuffix(), suffix);
    // The letterboxed content fills the screen exactly.
    QVERIFY(qAbs(rt->pixelsPerUnit() * rt->contentHeight() - pixels.height()) < 1e-6);
  }

  void timersFireOnTheClock() {
    int once = 0, counted = 0;
    timer::after(100, [&] { ++once; });
    auto rep = timer::performWithDelay(
        50, [&](const TimerEvent& e) { counted = e.count; }, 3);
    // At 99 ms only the repeating timer's 50 ms call has come; both timers are next due at 100 ms,
    // which the following advance(2) passes.
    rt->advance(99);
    QCOMPARE(once, 0);
    QCOMPARE(counted, 1);
    rt->advance(2);
    QCOMPARE(once, 1);
    // Far more time than needed: the repeating timer ends at its third call, near 150 ms, and must
    // not go on to a fourth.
    rt->advance(1000);
    QCOMPARE(once, 1);
    QCOMPARE(counted, 3);
    QVERIFY(!timer::isActive(rep));
  }

  // Work left for idle frames runs one call a frame, in order, never in the frame that
  // asked for it, and after that frame's own timers and listeners.
  void idleCallsRunOneAFrameAfterTheFrameThatAsked() {
    QStringList calls;
    const int listener = rt->addFrameListener([&](double) {
      calls << "frame";
      // The list holds one entry only in the very first frame, so the three calls are asked for
      // once although the listener runs in each frame.
      if (calls.size() == 1)
        for (const char* n : {"a", "b", "c"}) rt->callWhenIdle([&calls, n] { calls << n; });
    });
    rt->advance(16);
    QCOMPARE(calls, QStringList{"frame"});
    QCOMPARE(rt->idleCallsWaiting(), 3);
    rt->advance(16);
    QCOMPARE(calls, (QStringList{"frame", "frame", "a"}));
    // 32 ms make two frames of 16, so two idle calls run, each behind its own frame's listener.
    rt->advance(32);
    QCOMPARE(calls, (QStringList{"frame", "frame", "a", "frame", "b", "frame", "c"}));
    QCOMPARE(rt->idleCallsWaiting(), 0);
    // Asked between frames: the next frame is a later one.
    rt->callWhenIdle([&] { calls << "d"; });
    rt->advance(16);
    QCOMPARE(calls.last(), QString("d"));
    rt->removeFrameListener(listener);
  }

  void timerPauseKeepsTheTimeLeft() {
    int fired = 0;
    auto h = timer::after(1000, [&] { ++fired; });
    rt->advance(300);
    // pause() returns the time left. The timer may be off by part of a frame, hence 700 give or
    // take 17 ms.
    QVERIFY(qAbs(timer::pause(h) - 700) < 17);
    rt->advance(5000);
    QCOMPARE(fired, 0);
    timer::resume(h);
    // Between 683 and 717 ms were left: 650 is too short for either end, and the 70 that follow
    // make 720, enough for both.
    rt->advance(650);
    QCOMPARE(fired, 0);
    rt->advance(70);
    QCOMPARE(fired, 1);
  }

  void cancelledTimerNeverFires() {
    int fired = 0;
    // With a count of 0 the timer does not stop after its first call, so it is still running when
    // it is cancelled.
    auto h = timer::performWithDelay(
        10, [&](const TimerEvent&) { ++fired; }, 0);
    rt->advance(35);
    const int before = fired;
    // Frames are longer than the 10 ms delay, so the exact count is left open; the test needs a
    // timer that has repeated, then holds it to the count found.
    QVERIFY(before >= 2);
    timer::cancel(h);
    rt->advance(500);
    QCOMPARE(fired, before);
  }

  void tweenEasesToItsEndAndCompletesOnce() {
    auto* r = new Rect(rt->stage(), 0, 0, 10, 10);
    int done = 0;
    Tween t;
    t.x = 100;
    t.alpha = 0.5;
    t.time = 200;
    t.delay = 100;
    t.easing = Easing::OutQuad;
    t.onComplete = [&](DisplayObject*) { ++done; };
    transition::to(r, t);
    rt->advance(100);
    // The first 100 ms are the delay, so the object has not moved yet.
    QCOMPARE(r->x(), 0.0);
    rt->advance(100);
    // Half of the 200 ms have passed, where out-quad gives 1 - 0.5 * 0.5 = 0.75, so x is near 75.
    QVERIFY(r->x() > 50 && r->x() < 100);  // out-quad is past half way at half time
    // Only 100 ms remain, so this runs past the end: the values must stop exactly on their targets
    // and onComplete must not come again.
    rt->advance(200);
    QCOMPARE(r->x(), 100.0);
    QCOMPARE(r->alpha(), 0.5);
    QCOMPARE(done, 1);
  }

  void cancelledTweenStopsWhereItIs() {
    auto* r = new Rect(rt->stage(), 0, 0, 10, 10);
    int done = 0;
    Tween t;
    t.y = 100;
    t.time = 100;
    t.onComplete = [&](DisplayObject*) { ++done; };
    auto h = transition::to(r, t);
    rt->advance(50);
    transition::cancel(h);
    // The place is read rather than worked out, so the test does not rest on the default easing.
    const double y = r->y();
    rt->advance(200);
    QCOMPARE(r->y(), y);
    QCOMPARE(done, 0);
  }

  void tweenOfRemovedObjectIsDropped() {
    auto* r = new Rect(rt->stage(), 0, 0, 10, 10);
    int done = 0;
    Tween t;
    t.x = 5;
    t.time = 100;
    t.onComplete = [&](DisplayObject*) { ++done; };
    transition::to(r, t);
    // The tween was given this object, so it has to let go of it on removal: no onComplete
    // follows, even after its full time.
    r->removeSelf();
    rt->advance(300);
    QCOMPARE(done, 0);
  }

  void touchGoesToTheTopmostTakerThenItsGroups() {
    auto* g = new Group(rt->stage());
    auto* below = new Rect(g, 50, 50, 100, 100);
    // Added after `below` in the same group and at the same centre, so it lies on top and is asked
    // first.
    auto* above = new Rect(g, 50, 50, 40, 40);
    QStringList got;
    below->addEventListener("touch", [&](Event& e) {
      got << "below:" + nameOf(e.phase);
      return false;
    });
    g->addEventListener("touch", [&](Event& e) {
      got << "group:" + nameOf(e.phase);
      return false;
    });
    bool aboveTakes = false;
    above->addEventListener("touch", [&](Event& e) {
      got << "above:" + nameOf(e.phase);
      return aboveTakes;
    });
    rt->touch(TouchPhase::Began, 50, 50);
    // A listener that returns false passes the touch on to the next object underneath, and the
    // group hears it once, after its children.
    QCOMPARE(got, (QStringList{"above:began", "below:began", "group:began"}));
    got.clear();
    aboveTakes = true;
    rt->touch(TouchPhase::Ended, 50, 50);
    // Returning true ends the search, so neither the object underneath nor the group hears of this
    // phase.
    QCOMPARE(got, (QStringList{"above:ended"}));
    got.clear();
    // Hidden or transparent objects take nothing, unless hit-testable.
    above->setAlpha(0);
    rt->touch(TouchPhase::Began, 50, 50);
    QCOMPARE(got.first(), QString("below:began"));
    got.clear();
    above->setHitTestable(true);
    rt->touch(TouchPhase::Began, 50, 50);
    QCOMPARE(got.first(), QString("above:began"));
    // Ends the touch that is still down before the test leaves.
    rt->touch(TouchPhase::Cancelled, 50, 50);
  }

  void focusKeepsEveryPhaseOnOneObject() {
    auto* a = new Rect(rt->stage(), 50, 50, 40, 40);
    auto* b = new Rect(rt->stage(), 200, 200, 40, 40);
    QStringList got;
    a->addEventListener("touch", [&](Event& e) {
      got << "a:" + nameOf(e.phase);
      // Focus is taken while Began is being handled, so the next phases come to `a` although they
      // happen over `b`.
      if (e.phase == TouchPhase::Began) rt->setFocus(a);
      return true;
    });
    b->addEventListener("touch", [&](Event& e) {
      got << "b:" + nameOf(e.phase);
      return true;
    });
    rt->touch(TouchPhase::Began, 50, 50);
    rt->touch(TouchPhase::Moved, 200, 200);
    rt->touch(TouchPhase::Ended, 200, 200);
    QCOMPARE(got, (QStringList{"a:began", "a:moved", "a:ended"}));
    got.clear();
    rt->touch(TouchPhase::Began, 200, 200);  // focus ends with its touch
    QCOMPARE(got, (QStringList{"b:began"}));
  }

  void tapOnlyWithoutMovement() {
    auto* r = new Rect(rt->stage(), 100, 100, 100, 100);
    int taps = 0;
    r->addEventListener("tap", [&](Event&) {
      ++taps;
      return true;
    });
    rt->touch(TouchPhase::Began, 100, 100);
    // This is 5 units from the start (4 across, 3 down), still close enough for a tap; the 40
    // units further down are not.
    rt->touch(TouchPhase::Moved, 104, 103);
    rt->touch(TouchPhase::Ended, 104, 103);
    QCOMPARE(taps, 1);
    rt->touch(TouchPhase::Began, 100, 100);
    rt->touch(TouchPhase::Moved, 140, 100);
    rt->touch(TouchPhase::Ended, 100, 100);  // went away and came back: a drag, not a tap
    QCOMPARE(taps, 1);
  }

  void sceneLifecycleAndRemovalOfTheLeftScreen() {
    // This setting is what makes A:destroy follow the change to B below.
    composer::setRemoveOnSceneChange(true);
    composer::Options o;
    o.effect = Effect::SlideLeft;
    o.time = 250;
    QVERIFY(composer::gotoScene("A", o));
    QCOMPARE(composer::getSceneName("current"), QString("A"));
    // 300 ms outlast the 250 ms effect, so the change is over and the "did" phase has come.
    rt->advance(300);
    QCOMPARE(g_events, (QStringList{"A:create", "A:show:will", "A:show:did"}));
    g_events.clear();
    QVERIFY(composer::gotoScene("B", o));
    rt->advance(100);
    // Mid-slide the new screen comes in from the right, the old leaves to the left.
    Scene* b = composer::getScene("B");
    Scene* a = composer::getScene("A");
    QVERIFY(b->view->x() > 0 && b->view->x() < 320);
    QVERIFY(a->view->x() < 0);
    rt->advance(200);
    // The new scene is made and announced before the old one is told to hide, and the old one is
    // destroyed last, once the new one is fully shown.
    QCOMPARE(g_events,
             (QStringList{"B:create", "B:show:will", "A:hide:will", "A:hide:did", "B:show:did", "A:destroy"}));
    // The name of the previous scene is kept although the scene itself is gone.
    QCOMPARE(composer::getSceneName("previous"), QString("A"));
    QVERIFY(!composer::getScene("A"));
    QCOMPARE(b->view->x(), 0.0);
  }

  void instantChangeEndsOnTheNextFrame() {
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 0;
    composer::gotoScene("A", o);
    // Even with no time to spend, gotoScene() returns before the change ends; code that needs the
    // "did" phase has to wait for a frame.
    QVERIFY(!g_events.contains("A:show:did"));
    rt->advance(16);
    QVERIFY(g_events.contains("A:show:did"));
  }

  void touchesAreHeldDuringAChange() {
    composer::Options o;
    o.effect = Effect::CrossFade;
    o.time = 400;
    composer::gotoScene("A", o);
    // Lets A's own change finish first, so that only the change to B can hold the touches back.
    rt->advance(500);
    int touches = 0;
    auto* r = new Rect(composer::getScene("A")->view, 160, 240, 320, 480);
    r->addEventListener("touch", [&](Event&) {
      ++touches;
      return true;
    });
    composer::gotoScene("B", o);
    // A quarter of the 400 ms has passed, so both touch phases fall inside the change.
    rt->advance(100);
    rt->touch(TouchPhase::Began, 160, 240);
    rt->touch(TouchPhase::Ended, 160, 240);
    QCOMPARE(touches, 0);
  }

  void missingScreenIsLoggedAndNothingChanges() {
    QStringList lines;
    log::desktop::setSink([&](const QString& l) { lines << l; });
    composer::gotoScene("A", {});
    rt->advance(20);
    // The name was never registered: the call returns false, A stays current, and the log line
    // names the missing scene.
    QVERIFY(!composer::gotoScene("Nowhere", {}));
    rt->advance(20);
    log::desktop::setSink(nullptr);
    QCOMPARE(composer::getSceneName("current"), QString("A"));
    QVERIFY(lines.join('\n').contains("Nowhere"));
  }

  void overlayTellsItsParent() {
    composer::gotoScene("A", {});
    rt->advance(20);
    // Drops the notes of A's own opening, so the list compared below holds the overlay's story
    // alone.
    g_events.clear();
    composer::Options o;
    o.isModal = true;
    o.effect = Effect::FromBottom;
    o.time = 200;
    composer::showOverlay("Ov", o);
    // The overlay has its name at once, before its 200 ms effect has run.
    QCOMPARE(composer::getSceneName("overlay"), QString("Ov"));
    // A modal overlay keeps touches from the screen below.
    int below = 0;
    auto* r = new Rect(composer::getScene("A")->view, 160, 240, 320, 480);
    r->addEventListener("touch", [&](Event&) {
      ++below;
      return true;
    });
    rt->advance(300);
    // The overlay has been fully in place for some time, so it is the modal setting and not the
    // effect that stops this touch.
    rt->touch(TouchPhase::Began, 160, 400);
    rt->touch(TouchPhase::Ended, 160, 400);
    QCOMPARE(below, 0);
    composer::hideOverlay(Effect::FromBottom, 200);
    rt->advance(300);
    // The parent hears of the overlay between its "will" and "did" phases, and of its end only
    // after the overlay has been destroyed.
    QCOMPARE(g_events, (QStringList{"Ov:create", "Ov:show:will", "A:overlayBegin:Ov", "Ov:show:did", "Ov:hide:will",
                                    "Ov:hide:did", "Ov:destroy", "A:overlayEnded:Ov"}));
    QCOMPARE(composer::getSceneName("overlay"), QString());
    // The same touch now reaches the rectangle, which shows that it was the overlay that kept it
    // away before.
    rt->touch(TouchPhase::Began, 160, 400);
    QCOMPARE(below, 1);
    // Sent after the count is checked, because the listener counts each phase and this one would
    // make it 2.
    rt->touch(TouchPhase::Ended, 160, 400);
  }

  // What waits for the first frame runs in the order asked once that frame has been drawn:
  // after the window's first paint, or when the frame is shown with no window to draw it in.
  // A call asked for meanwhile or later runs at once. Idle calls wait for that frame as well,
  // and then take the frames after it.
  void callsAfterTheFirstFrame_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("a window") << true;
    QTest::newRow("no window") << false;
  }
  void callsAfterTheFirstFrame() {
    QFETCH(bool, window);
    Runtime::destroy();
    RuntimeOptions o;
    o.manualClock = true;
    o.showWindow = window;
    // Holds the first frame back until showFirstFrame(), so the test can look at the time before
    // it.
    o.holdFirstFrame = true;
    rt = Runtime::create(o);
    QStringList ran;
    rt->callWhenIdle([&] { ran << "idle"; });
    rt->afterFirstFrame([&] { ran << "first"; });
    rt->afterFirstFrame([&] {
      ran << "second";
      rt->afterFirstFrame([&] { ran << "asked meanwhile"; });
    });
    // Neither clock time nor a turn of the event loop may release the waiting calls.
    rt->advance(100);
    QCoreApplication::processEvents();
    QVERIFY(ran.isEmpty());
    // Notes how many calls had already run when the first paint event arrived; -1 means that no
    // paint was seen.
    struct PaintProbe : QObject {
      const QStringList* ran = nullptr;
      int ranAtPaint = -1;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && ranAtPaint < 0) ranAtPaint = int(ran->size());
        // false lets the paint event go on to the view, so the filter watches without changing
        // anything.
        return false;
      }
    } probe;
    probe.ran = &ran;
    rt->view()->viewport()->installEventFilter(&probe);
    rt->showFirstFrame();
    // The paint comes through the event loop, so the loop is turned until the three calls have
    // run, but at most 20 times so that a failure ends instead of hanging.
    for (int turn = 0; turn < 20 && ran.size() < 3; ++turn) QCoreApplication::processEvents();
    rt->view()->viewport()->removeEventFilter(&probe);
    QCOMPARE(ran, (QStringList{"first", "second", "asked meanwhile"}));
    // With a window no call may come before the paint, hence 0; without one there is nothing to
    // paint, hence -1.
    QCOMPARE(probe.ranAtPaint, window ? 0 : -1);
    rt->afterFirstFrame([&] { ran << "later"; });
    // No frame and no event loop turn lies in between, so the call must have run inside
    // afterFirstFrame().
    QCOMPARE(ran.last(), QString("later"));
    rt->advance(20);
    QCOMPARE(ran.last(), QString("idle"));
    QCOMPARE(rt->idleCallsWaiting(), 0);
  }

  void minimisingTheWindowSuspendsAndRestoringResumes() {
    QStringList got;
    rt->addSystemListener([&](const SystemEvent& e) { got << e.type; });
    rt->view()->show();
    rt->view()->setWindowState(Qt::WindowMinimized);
    // The change of window state is delivered as an event, so the loop has to turn before the
    // listener can hear of it.
    QCoreApplication::processEvents();
    rt->view()->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    QCOMPARE(got, (QStringList{"applicationSuspend", "applicationResume"}));
  }

  // An Urdu text is as high as its letters and its top is where they begin, at every size
  // a fitting tries, on one line and wrapped; every letter is drawn whole (a line's painted
  // letters are as wide and high as its shaped glyphs' outlines), and none reaches past the
  // bounds it repaints.
  void urduTextStandsOnItsInk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("align");
    const QString fire = QString::fromUtf8("آگ"), book = QString::fromUtf8("کتاب"), island = QString::fromUtf8("جزیرہ");
    const QString lunch = QString::fromUtf8("دوپہر کا کھانا");
    // Its letters reach well past its advance width, on both sides.
    const QString uncle = QString::fromUtf8("چچا");
    // Seven rows for each of the five sizes. A width of 0 leaves the text on one line; 3 * size,
    // 60 units at size 20, makes the phrase wrap.
    for (const double size : {8.0, 11.0, 14.0, 17.0, 20.0}) {
      const QString at = QString::number(size);
      QTest::newRow(qPrintable("tall short word " + at)) << fire << size << 0.0 << int(Align::Center);
      QTest::newRow(qPrintable("word " + at)) << book << size << 0.0 << int(Align::Center);
      QTest::newRow(qPrintable("low letters " + at)) << island << size << 0.0 << int(Align::Left);
      QTest::newRow(qPrintable("words on one line " + at)) << lunch << size << 0.0 << int(Align::Right);
      QTest::newRow(qPrintable("wrapped, centred " + at)) << lunch << size << 3 * size << int(Align::Center);
      QTest::newRow(qPrintable("in a wide row " + at)) << book << size << 272.0 << int(Align::Center);
      QTest::newRow(qPrintable("letters past the advance " + at)) << uncle << size << 0.0 << int(Align::Center);
    }
  }
  void urduTextStandsOnItsInk() {
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(int, align);
    TextOptions o;
    o.text = text;
    o.font = QStringLiteral("Noto Nastaliq Urdu");
    o.fontSize = size;
    o.width = width;
    o.align = Align(align);
    Text t(nullptr, o);
    // The checks below hold only for a text measured by its ink, so this font has to have switched
    // that on.
    QVERIFY(t.byInk());
    const testsupport::PaintedInk painted = testsupport::paintedInk(&t);
    const QRectF ink = painted.onStage;
    QVERIFY(!ink.isNull());
    const QRectF shown = t.contentBounds();
    // Within a pixel of a 720-pixel-wide screen (320 units).
    const double pixel = 320.0 / 720;
    const QString where =
        QString("ink %1..%2, text %3..%4").arg(ink.top()).arg(ink.bottom()).arg(shown.top()).arg(shown.bottom());
    QVERIFY2(std::abs(ink.top() - shown.top()) <= pixel, qPrintable(where));
    QVERIFY2(std::abs(ink.bottom() - shown.bottom()) <= pixel, qPrintable(where));
    QVERIFY2(!painted.atEdge, "letters cut at the bounds");
    // The reference below lays out a single line, so wrapped texts and texts in a fixed row are
    // left out.
    if (width == 0) {
      QTextLayout layout(text, Text::makeFont(o.font, size));
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      // Each glyph's outline box is moved to the glyph's place and joined to the others. Advance
      // widths would not do, since some letters reach past theirs.
      QRectF glyphs;
      for (const QGlyphRun& run : layout.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
          glyphs |= run.rawFont().pathForGlyph(run.glyphIndexes()[i]).boundingRect().translated(run.positions()[i]);
      const QString sizes = QString("ink %1 x %2, glyphs %3 x %4")
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(glyphs.width())
                                .arg(glyphs.height());
      // Only the sizes are compared, because the ink is placed on the stage and the layout has an
      // origin of its own.
      QVERIFY2(std::abs(ink.width() - glyphs.width()) <= pixel && std::abs(ink.height() - glyphs.height()) <= pixel,
               qPrintable(sizes));
    }
  }

  // A plain text of a family is drawn in its regular face, also where the family's bold file
  // says it is of normal weight too (Noto Nastaliq Urdu's does, and Qt took it).
  void plainTextsInTheRegularFace_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("two faces of normal weight") << QStringLiteral("Noto Nastaliq Urdu");
    QTest::newRow("a regular and a bold face") << QStringLiteral("Noto Naskh Arabic");
  }
  void plainTextsInTheRegularFace() {
    QFETCH(QString, family);
    const QFont f = Text::makeFont(family, 20);
    QCOMPARE(QFontInfo(f).family(), family);
    QCOMPARE(QFontInfo(f).styleName(), QStringLiteral("Regular"));
    // QFontInfo tells which font was matched and QRawFont which face is really loaded for drawing;
    // both have to be the regular one.
    QCOMPARE(QRawFont::fromFont(f).styleName(), QStringLiteral("Regular"));
  }

  // A font served from a copy of its file is shaped by its anchors' coordinates at every
  // size: the letters of the Nastaliq word "adad" (numbers) all stand on the line, where the
  // anchors taken at outline points dropped its ain below the line.
  void servedFontShapesByItsAnchorsCoordinates_data() {
    QTest::addColumn<double>("size");
    for (const double size : {20.0, 45.0, 85.0}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void servedFontShapesByItsAnchorsCoordinates() {
    QFETCH(double, size);
    const QString family = QStringLiteral("Served Nastaliq");
    platform::fonts::serveFromFile(family,
                                   QStringLiteral("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"));
    // The escapes spell the word letter by letter: alef, ain, dal, alef, dal.
    QTextLayout layout(QStringLiteral("\u0627\u0639\u062F\u0627\u062F"), Text::makeFont(family, size));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // The limits start the wrong way round, so the first glyph sets both.
    double top = 1e9, bottom = -1e9;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      // Guards the measurement: letters taken from a fallback font could stand level and pass
      // without the served font being used.
      QCOMPARE(run.rawFont().familyName(), family);
      for (const QPointF& at : run.positions()) {
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
      }
    }
    // Glyph positions lie on the baseline unless an anchor moves them, so a difference above 0.5
    // means that a letter has been shifted.
    QVERIFY2(bottom - top <= 0.5, qPrintable(QString("the letters stand %1 apart in height").arg(bottom - top)));
  }

  // The copy is made only of a font it can read: anything else, or a font cut short, gives
  // nothing rather than a damaged font.
  void fontCopyOfWhatIsNoFont_data() {
    QTest::addColumn<int>("keep");  // bytes of the font file kept; -1 keeps none of it
    QTest::newRow("not a font") << -1;
    QTest::newRow("the header alone") << 12;
    QTest::newRow("cut in its table directory") << 100;
    // This much is kept so that the directory is whole while tables it lists are cut off.
    QTest::newRow("cut in its tables") << 200000;
  }
  void fontCopyOfWhatIsNoFont() {
    QFETCH(int, keep);
    QFile file(QStringLiteral("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray font = file.readAll();
    // The whole font must give a copy first; otherwise the empty results below would prove nothing
    // about the damage.
    QVERIFY(!platform::fonts::anchoredByCoordinates(font, "Copy").isEmpty());
    const QByteArray data = keep < 0 ? QByteArray("<html>not found</html>") : font.left(keep);
    QVERIFY(platform::fonts::anchoredByCoordinates(data, "Copy").isEmpty());
  }

  void keysGoToTheFirstListenerThatTakesThem() {
    QStringList got;
    rt->addKeyListener([&](const KeyEvent& e) {
      got << "1:" + e.keyName + ":" + e.phase;
      // false hands the key on to the next listener, in the order they were added.
      return false;
    });
    const int second = rt->addKeyListener([&](const KeyEvent& e) {
      got << "2:" + e.phase;
      return true;
    });
    rt->addKeyListener([&](const KeyEvent&) {
      got << "3";
      return true;
    });
    QVERIFY(rt->dispatchKey({"back", "down"}));
    // The second listener took the key, so the third never hears of it.
    QCOMPARE(got, (QStringList{"1:back:down", "2:down"}));
    // A listener is removed by the number it got when it was added; the third then takes the key,
    // so dispatchKey() still returns true.
    rt->removeKeyListener(second);
    got.clear();
    QVERIFY(rt->dispatchKey({"back", "up"}));
    QCOMPARE(got, (QStringList{"1:back:up", "3"}));
  }
};

// These tests open a view and load fonts, so they need the full application object that this macro
// makes; the guiless one would not do.
QTEST_MAIN(EngineTest)
#include "test_engine.moc"
