// The settings screen and the about screen: the rows for a guest and a signed-in user, the
// rules of the study switches and tick boxes, the download offer, the store page, the
// about screen's roads and mail, and the push switch against the development backend.
#include <QtTest>

#include "app.h"
#include "app/study_fixtures.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/Info.h"
#include "screens/Setting.h"
#include "support/backendUsers.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/ink.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::Setting;

namespace {

// What the lesson picker was opened with.
QVariantMap g_lessonParams;
// Stands in for the lesson picker and keeps the parameters it was opened with, so downloadOffer
// can read them after the scene change. init() empties them, so that one row cannot pass on the
// parameters of another.
struct LessonsStand : StandIn {
  void create(const SceneEvent& e) override { g_lessonParams = e.params; }
};

// Waits for the home screen before changing the scene, because the start itself leads there and
// could otherwise replace the scene asked for. The 600 ms afterwards let the change finish before
// the current scene is checked.
void startAt(AppDriver& d, const QString& name, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  d.advance(300);
  composer::gotoScene(name);
  d.advance(600);
  QCOMPARE(d.currentScene(), name);
}

// The cast gives null when the scene is of another type, so the tests check the result before they
// use it.
Setting* settingScreen() { return qobject_cast<Setting*>(composer::getScene("Setting")); }

// Writes through the running app's store, so the app must be started. studyControls calls it
// before it opens the screen, so that the controls are built from these values.
void setStudyKeys(const QJsonObject& values) {
  for (auto it = values.begin(); it != values.end(); ++it) app().updateData->setValue(it.key(), it.value());
}

// The tests run from left to right: the indicator must be playing and have a text object before
// that object's words are read.
bool busyWith(const QString& text) {
  return app().activityIndicator->isPlaying() && app().activityIndicator->text() &&
         app().activityIndicator->text()->text() == text;
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once, ahead of the first test and its rows. That matters for rateUs_data,
  // which asks for the store pages while it is still filling its table.
  void initTestCase() { loadConfig(); }
  // Runs before each data row. The offline row of downloadOffer changes the connectivity probe,
  // and without this reset the rows after it would run offline too.
  void init() {
    network::desktop::setConnectivityProbe({});
    g_lessonParams.clear();
  }

  // --- Rows ------------------------------------------------------------------------------

  void rowsForGuestAndUser_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("pushOn");
    QTest::newRow("guest") << false << QJsonObject() << false;
    QTest::newRow("user without a stored choice") << true << QJsonObject() << true;
    QTest::newRow("user who switched pushes off") << true << QJsonObject{{"notifications", false}} << false;
    // Only a real boolean false switches pushes off. The string "no" is not a boolean, so the
    // switch falls back to on, as it does when nothing is stored.
    QTest::newRow("user with a choice that is not a boolean") << true << QJsonObject{{"notifications", "no"}} << true;
  }
  void rowsForGuestAndUser() {
    QFETCH(bool, signedIn);
    QFETCH(QJsonObject, settings);
    QFETCH(bool, pushOn);
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    // The login is stored before the screen opens, because the push row exists only for a user who
    // is signed in when the rows are built.
    if (signedIn) storeLogin({"u1", "r:token", "Amal", "amal"}, 1, settings);
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    QVERIFY(s);
    QCOMPARE(bool(s->pushRow), signedIn);
    QVERIFY(bool(d.findText("Push notifications")) == signedIn);
    // The first row stands 10 units below the top bar, whichever row it is.
    auto* first = signedIn ? s->pushRow.data() : d.findNamed("reverseRow");
    QVERIFY(first);
    // The bar ends at 37, so the first row begins at 47. For a guest the reverse row has to move
    // up into that place and leave no gap where the push row would be.
    QCOMPARE(first->contentBounds().top(), 37.0 + 10.0);
    if (signedIn) {
      QCOMPARE(s->pushSwitch->isOn(), pushOn);
      // Both pictures exist at the same time and the state shows in their alpha: the one in force
      // has 1.0, the other 0.01 and not 0.
      QCOMPARE(s->pushSwitch->onPicture->alpha(), pushOn ? 1.0 : 0.01);
      QCOMPARE(s->pushSwitch->offPicture->alpha(), pushOn ? 0.01 : 1.0);
    }
    shoot(d,
          signedIn ? QStringLiteral("settings-user-%1").arg(pushOn ? "on" : "off") : QStringLiteral("settings-guest"));
  }

  // Sequences of touches from one start: r reverse, a Arabic, u Auto, pe/pu the practice
  // boxes, te/tu the test boxes.
  void studyControls_data() {
    QTest::addColumn<QJsonObject>("start");
    QTest::addColumn<QStringList>("touches");
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("autoShown");
    // The common starting state. Rows give their expected result as this state plus the keys that
    // differ, so a touch that changes a further key by mistake is caught as well.
    const QJsonObject all{{"reverseTranslation", 0}, {"arabicTranslation", 1}, {"autoTranslation", 1},
                          {"practiceEnglish", 1},    {"practiceUrdu", 1},      {"testYourKnowledge", 1}};
    // Takes the object by value and changes the copy, so `all` stays the same for the rows that
    // follow.
    auto with = [&](QJsonObject o, const QJsonObject& changes) {
      for (auto it = changes.begin(); it != changes.end(); ++it) o.insert(it.key(), it.value());
      return o;
    };
    QTest::newRow("reverse turns over") << all << QStringList{"r"} << with(all, {{"reverseTranslation", 1}}) << true;
    QTest::newRow("reverse twice") << all << QStringList{"r", "r"} << all << true;
    // Switching Arabic off stores arabicTranslation 0 and hides the Auto box, but autoTranslation
    // stays 1. That is what lets a second touch bring the box back as it was.
    QTest::newRow("arabic off hides auto, keeps its value")
        << all << QStringList{"a"} << with(all, {{"arabicTranslation", 0}}) << false;
    QTest::newRow("a hidden auto box takes no touch")
        << all << QStringList{"a", "u"} << with(all, {{"arabicTranslation", 0}}) << false;
    QTest::newRow("arabic on again shows auto as it was") << all << QStringList{"a", "a"} << all << true;
    QTest::newRow("auto unticked") << all << QStringList{"u"} << with(all, {{"autoTranslation", 0}}) << true;
    QTest::newRow("arabic on shows auto unticked") << with(all, {{"arabicTranslation", 0}, {"autoTranslation", 0}})
                                                   << QStringList{"a"} << with(all, {{"autoTranslation", 0}}) << true;
    QTest::newRow("practice english off") << all << QStringList{"pe"} << with(all, {{"practiceEnglish", 0}}) << true;
    QTest::newRow("the last practice box stays ticked")
        << all << QStringList{"pe", "pu"} << with(all, {{"practiceEnglish", 0}}) << true;
    // Step by step: pe clears English, pu is refused because Urdu is now the last ticked box, pe
    // ticks English again, and pu may then clear Urdu. This leaves English 1 and Urdu 0.
    QTest::newRow("practice english back on, then urdu off")
        << all << QStringList{"pe", "pu", "pe", "pu"} << with(all, {{"practiceUrdu", 0}}) << true;
    QTest::newRow("the ticked test box does nothing") << all << QStringList{"te"} << all << true;
    // The two test boxes share one key, testYourKnowledge: 1 is English and 0 is Urdu. They behave
    // like radio buttons, so exactly one of them is ticked.
    QTest::newRow("test swaps to urdu") << all << QStringList{"tu"} << with(all, {{"testYourKnowledge", 0}}) << true;
    // The first tu stores 0, the second finds Urdu already ticked and changes nothing, and te
    // stores 1 again. If a ticked box could be cleared, the second touch would show it.
    QTest::newRow("test swaps back to english") << all << QStringList{"tu", "tu", "te"} << all << true;
  }
  void studyControls() {
    QFETCH(QJsonObject, start);
    QFETCH(QStringList, touches);
    QFETCH(QJsonObject, stored);
    QFETCH(bool, autoShown);
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    setStudyKeys(start);
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    QVERIFY(s);
    // Where the auto box stands, to touch it also while it is hidden.
    const QPointF autoAt = AppDriver::centreOf(s->autoBox->square);
    for (const QString& t : touches) {
      // The same picture is touched whether the switch is on or off, since the place decides what
      // is hit: in "reverse twice" the second touch lands when the switch is already on.
      if (t == "r") d.tap(s->reverseSwitch->offPicture);
      if (t == "a") d.tap(s->arabicSwitch->onPicture);
      // Touches the remembered point and not the object, so the touch goes to the right place even
      // when the box is hidden and should ignore it.
      if (t == "u") d.tapAt(autoAt.x(), autoAt.y());
      if (t == "pe") d.tap(s->practiceEnglish->tick);
      if (t == "pu") d.tap(s->practiceUrdu->tick);
      if (t == "te") d.tap(s->testEnglish->tick);
      if (t == "tu") d.tap(s->testUrdu->tick);
      d.advance(50);
    }
    // A key that is missing or not a number reads as -1, which matches neither 0 nor 1, so a lost
    // setting cannot pass for a switched-off one.
    for (auto it = stored.begin(); it != stored.end(); ++it)
      QCOMPARE(d.setting(it.key()).toInt(-1), it.value().toInt());
    // The controls show what is stored.
    QCOMPARE(s->reverseSwitch->isOn(), stored.value("reverseTranslation").toInt() == 1);
    QCOMPARE(s->arabicSwitch->isOn(), stored.value("arabicTranslation").toInt() == 1);
    QCOMPARE(s->autoBox->isVisible(), autoShown);
    // While the box is hidden only its stored value counts, and the loop above has checked that
    // already.
    if (autoShown) QCOMPARE(s->autoBox->isTicked(), stored.value("autoTranslation").toInt() == 1);
    QCOMPARE(s->practiceEnglish->isTicked(), stored.value("practiceEnglish").toInt() == 1);
    QCOMPARE(s->practiceUrdu->isTicked(), stored.value("practiceUrdu").toInt() == 1);
    QCOMPARE(s->testEnglish->isTicked(), stored.value("testYourKnowledge").toInt() == 1);
    QCOMPARE(s->testUrdu->isTicked(), stored.value("testYourKnowledge").toInt() == 0);
    if (QByteArray(QTest::currentDataTag()) == "arabic off hides auto, keeps its value")
      shoot(d, "settings-arabic-off");
  }

  // --- The buttons -----------------------------------------------------------------------

  void downloadButton_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("offered");
    QTest::newRow("lessons missing") << "missing" << true;
    QTest::newRow("a download runs") << "downloading" << false;
    QTest::newRow("all downloaded") << "downloaded" << false;
    QTest::newRow("all present but not yet known") << "present" << false;
  }
  void downloadButton() {
    QFETCH(QString, state);
    QFETCH(bool, offered);
    AppDriver d;
    if (state == "present") {
      // The lesson files must be in place before the start, so the test brings its own documents
      // folder. Automatic removal is turned off because `dir` ends with this block while the app
      // goes on using the folder.
      auto dir = std::make_unique<QTemporaryDir>();
      d.useDocuments(dir->path());
      for (int lesson = 2; lesson <= 30; ++lesson) makeLessonPresent(dir->path(), lesson);
      dir->setAutoRemove(false);
    }
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    // The screen finds out itself that every lesson is there.
    app().updateData->setValue("allLessonsDownloaded", false);
    // These flags are set before the screen is opened, since the screen decides on the button as
    // it is built.
    if (state == "downloading") app().updateData->setValue("downloadingInProgress", true);
    if (state == "downloaded") app().updateData->setValue("allLessonsDownloaded", true);
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    QVERIFY(s);
    QCOMPARE(s->downloadButton->isVisible(), offered);
    // The two others move up into the place the download button leaves.
    const double firstY = offered ? s->downloadButton->y() : s->rateButton->y();
    // Neighbouring buttons stand 1.3 button heights apart: 1.3 × 32 = 41.6 units. The step between
    // rate and about must be the same whether or not the download button is above them.
    QCOMPARE(s->aboutButton->y() - s->rateButton->y(), 1.3 * 32);
    if (offered) QCOMPARE(s->rateButton->y() - firstY, 1.3 * 32);
    // The flag was set to false before the screen opened, so true here shows that the screen
    // looked at the lessons itself and stored what it found.
    if (state == "present") QCOMPARE(d.setting("allLessonsDownloaded").toBool(), true);
    if (state == "downloading") shoot(d, "settings-downloading");
  }

  void downloadOffer_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("answer");
    QTest::newRow("offline") << false << 0;
    QTest::newRow("yes") << true << 1;
    QTest::newRow("no") << true << 2;
  }
  void downloadOffer() {
    QFETCH(bool, online);
    QFETCH(int, answer);
    AppDriver d;
    startAt(d, "Setting");
    standIn<LessonsStand>({"Lessons"});
    app().updateData->setValue("allLessonsDownloaded", false);
    // The connection is cut only after the start, so the press on the button is what has to notice
    // it.
    if (!online) network::desktop::setConnectivityProbe("127.0.0.1:1");
    QVERIFY(d.tapText("Download All Lessons"));
    d.advance(300);
    if (!online) {
      QCOMPARE(alertText(), QString("Oops! / Please check your internet connectivity as it seems to be down"));
      shoot(d, "settings-download-offline");
      // Offline the warning takes the place of the question, so there is no answer to give and
      // nothing more to check in this row.
      return;
    }
    QCOMPARE(alertText(), QString("Download / Do you want to download all Lessons?"));
    // Answers are button numbers counted from 1: here 1 is yes and 2 is no.
    QVERIFY(answerAlert(d, answer));
    d.advance(400);
    if (answer == 1) {
      QCOMPARE(d.currentScene(), QString("Lessons"));
      // The picker must be told to download, not just be opened. The next check covers FromMenu,
      // which the road through this button has to set as well.
      QCOMPARE(g_lessonParams.value("downloadAll").toBool(), true);
      QCOMPARE(d.setting("FromMenu").toString(), QString("Practice"));
    } else {
      QCOMPARE(d.currentScene(), QString("Setting"));
    }
  }

  void rateUs_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("page");
    QTest::newRow("android") << "Android" << 1 << varnelle::config::storePage("android");
    QTest::newRow("iphone") << "iPhone" << 1 << varnelle::config::storePage("ios");
    // Putting the rating off opens no page, so the expected address is empty.
    QTest::newRow("remind later") << "Android" << 2 << QString();
  }
  void rateUs() {
    QFETCH(QString, model);
    QFETCH(int, answer);
    QFETCH(QString, page);
    // Without a configured page the android row would compare empty with empty and pass although
    // the button had opened nothing.
    QVERIFY(!varnelle::config::storePage("android").isEmpty());
    AppDriver d;
    Persona p;
    p.model = model;
    startAt(d, "Setting", p);
    // The last opened address is kept outside the app driver, so one from an earlier row could
    // otherwise satisfy the check below.
    native::openURL(QString());  // nothing opened yet
    QVERIFY(d.tapText("Rate Us"));
    d.advance(300);
    QCOMPARE(alertText(), QString("Rate Us! / Your good rating and review will help us review this app"));
    if (answer == 1) shoot(d, "settings-rate-us");
    QVERIFY(answerAlert(d, answer));
    QCOMPARE(native::desktop::lastOpenedURL(), page);
  }

  // --- The about screen ------------------------------------------------------------------

  void aboutBack_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("back");
    QTest::newRow("from the settings") << "Setting"
                                       << "Setting";
    QTest::newRow("from home") << "MainMenu"
                               << "MainMenu";
    QTest::newRow("from any other screen") << "Elsewhere"
                                           << "MainMenu";
  }
  void aboutBack() {
    QFETCH(QString, from);
    QFETCH(QString, back);
    AppDriver d;
    standIn({"Elsewhere"});
    // The app already begins on the home screen, so that row goes to the settings first and then
    // back. Home is then entered by a real scene change before Info opens.
    startAt(d, from == "MainMenu" ? QStringLiteral("Setting") : from);
    if (from == "MainMenu") {
      composer::gotoScene("MainMenu");
      d.advance(600);
    }
    // The settings row uses the screen's own button, which tests that road too. The other rows
    // open Info directly.
    if (from == "Setting")
      QVERIFY(d.tapText("About App"));
    else
      composer::gotoScene("Info");
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("Info"));
    d.pressBack();
    d.advance(600);
    QCOMPARE(d.currentScene(), back);
  }

  void aboutTextAndMail_data() { addScreenSizes(); }
  void aboutTextAndMail() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    startAt(d, "Info", p);
    auto* info = qobject_cast<varnelle::Info*>(composer::getScene("Info"));
    QVERIFY(info && info->about && info->write);
    // The word count is the database's, and the credit says the meanings are a demo set.
    QCOMPARE(varnelle::Info::wordCount(), 6850);
    // The count is shown with a thousands separator, so 6850 has to appear as "6,850".
    QVERIFY(info->about->text().contains("6,850 distinct words"));
    QVERIFY(info->about->text().contains("demo set"));
    // The whole text stands above the button.
    QVERIFY(info->about->contentBounds().bottom() <= info->write->contentBounds().top());
    // The text block may take up at most 83 % of the stage height; on a stage 480 units high that
    // would be 398.4 units.
    QVERIFY(info->about->contentBounds().bottom() - info->about->contentBounds().top() <= 0.83 * app().H);
    shoot(d, QStringLiteral("about-%1x%2").arg(screen.width()).arg(screen.height()));
    QVERIFY(d.tapText("Write to us"));
    // The subject is percent-encoded: the slash in "Suggestion/Comments" has to arrive as %2F.
    QCOMPARE(native::desktop::lastOpenedURL(),
             QString("mailto:%1?subject=Suggestion%2FComments").arg(varnelle::config::feedbackEmail()));
  }

  // A tick lies inside its box, and a box without its tick does not look like a ticked one:
  // its middle is pale where a ticked box's is red under the tick's gap.
  void tickBoxesShowTheirState_data() {
    QTest::addColumn<QString>("screen");
    for (const char* size : {"720x1280", "480x800", "iPad"}) QTest::newRow(size) << QString(size);
  }
  void tickBoxesShowTheirState() {
    QFETCH(QString, screen);
    AppDriver d;
    d.start(studyfixtures::personaOf(screen));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.settleRegistration();
    // With Arabic off the Auto box would be hidden, and there would be no colour or tick of it to
    // measure.
    app().updateData->setValue("arabicTranslation", 1);
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    QVERIFY(s);
    // Bounds are in stage units while the rendered image is in device pixels, so positions inside
    // a box are multiplied by this factor.
    const double k = Runtime::instance().pixelsPerUnit();
    // The colour at the box's lower right, inside its edge, where no tick is drawn.
    auto inside = [&](Setting::TickBox* box) {
      // Samples the point at 80 % of the width and height. For a box 20 units wide at 2 pixels per
      // unit that is pixel 32 of 40.
      const QRectF b = box->square->contentBounds();
      const QImage img = Runtime::instance().renderRegion(b);
      return QColor(img.pixel(int(0.8 * b.width() * k), int(0.8 * b.height() * k)));
    };
    // Two conditions are needed: a colour of 150, 30, 30 has a red lead of 120 and a lightness of
    // 90, so it counts as red. A pale 240, 200, 200 also leads by 40, but its lightness of 220
    // rules it out.
    auto isRed = [](const QColor& c) { return c.red() - c.green() > 30 && c.lightness() < 120; };
    for (Setting::TickBox* box : {s->autoBox.data(), s->practiceEnglish.data(), s->practiceUrdu.data(),
                                  s->testEnglish.data(), s->testUrdu.data()}) {
      for (bool ticked : {true, false}) {
        // The state is set directly and not by touch, because the screen's rules would refuse some
        // of these changes, such as clearing the ticked test box.
        box->set(ticked);
        d.advance(20);
        const QColor c = inside(box);
        QVERIFY2(isRed(c) == ticked, qPrintable(QStringLiteral("%1 box, %2: %3 inside")
                                                    .arg(box->parentGroup()->name)
                                                    .arg(ticked ? "ticked" : "not ticked")
                                                    .arg(c.name())));
        // An unticked box has no tick to measure, so its turn ends with the colour check.
        if (!ticked) continue;
        const PaintedInk tick = paintedInk(box->tick);
        // Makes sure that some ink was found before its place is judged; an empty result would say
        // nothing about where the tick lies.
        QVERIFY(!tick.onStage.isNull());
        const QRectF square = box->square->contentBounds();
        QVERIFY2(square.contains(tick.onStage),
                 qPrintable(QStringLiteral("%1 box: the tick reaches %2,%3 to %4,%5 past the box %6,%7 to %8,%9")
                                .arg(box->parentGroup()->name)
                                .arg(tick.onStage.left())
                                .arg(tick.onStage.top())
                                .arg(tick.onStage.right())
                                .arg(tick.onStage.bottom())
                                .arg(square.left())
                                .arg(square.top())
                                .arg(square.right())
                                .arg(square.bottom())));
      }
    }
    shoot(d, QStringLiteral("settings-ticks-%1").arg(screen));
  }

  // Every control stays on the screen at each size, for a guest and a signed-in user.
  void everySize_data() {
    QTest::addColumn<QString>("screen");
    for (const char* size : {"720x1280", "480x800", "iPad"}) QTest::newRow(size) << QString(size);
  }
  void everySize() {
    QFETCH(QString, screen);
    for (bool signedIn : {false, true}) {
      // The driver is made inside the loop, so the guest and the signed-in user each get an app of
      // their own.
      AppDriver d;
      const Persona p = studyfixtures::personaOf(screen);
      d.start(p);
      QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
      if (signedIn) storeLogin({"u1", "r:token", "Amal", "amal"});
      // Forces the tallest layout: with lessons missing the download button is shown and pushes
      // the other two down, which is the case where the last one could leave the screen.
      app().updateData->setValue("allLessonsDownloaded", false);
      composer::gotoScene("Setting");
      d.advance(600);
      Setting* s = settingScreen();
      QVERIFY(s);
      // The about button is the lowest of the three, so if its lower edge is on the stage the ones
      // above it are too.
      QVERIFY(s->aboutButton->contentBounds().bottom() <= app().H);
      // The first button stands clear of the last row, its bar and every tick drawn on it,
      // by at least the room between two rows.
      const double buttonTop = s->downloadButton->contentBounds().top();
      auto* lastRow = qobject_cast<Group*>(d.findNamed("testRow"));
      QVERIFY(lastRow && lastRow->child(0));
      const double barBottom = lastRow->child(0)->contentBounds().bottom();  // the row's bar
      // The gap must be at least 5 units: a bar ending at 200 needs a button that begins at 205 or
      // lower. The 1e-6 absorbs floating-point rounding when the gap is exactly 5.
      QVERIFY2(barBottom + 5 <= buttonTop + 1e-6,
               qPrintable(QStringLiteral("the row ends at %1, the button begins at %2").arg(barBottom).arg(buttonTop)));
      for (Setting::TickBox* box : {s->testEnglish.data(), s->testUrdu.data()}) {
        const PaintedInk ink = paintedInk(box->tick);
        // The test box that is not ticked may have painted no ink, and then there is nothing that
        // could reach the button.
        if (!ink.onStage.isNull()) QVERIFY(ink.onStage.bottom() + 5 <= buttonTop);
      }
      shoot(d, QStringLiteral("settings-%1-%2").arg(signedIn ? "user" : "guest", screen));
    }
  }

  // --- The push switch, against the backend --------------------------------------------

  void pushSwitchKeptOnTheBackend() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    // The user is created on the backend first and then stored as the local login, so that the
    // token and id the switch sends belong to a real record.
    const BackendUser u = signUpUser(d, "Push Switcher");
    QVERIFY(!u.token.isEmpty());
    storeLogin(u);
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    // A new user has no stored choice, so the switch starts on. The loop relies on this: its first
    // touch must switch off, its second on again.
    QVERIFY(s && s->pushSwitch && s->pushSwitch->isOn());
    for (bool wanted : {false, true}) {
      d.tap(s->pushSwitch);
      // No time is advanced between the touch and this check, so the indicator has to appear
      // within the touch itself.
      QVERIFY(busyWith("Updating notifications"));
      // The switch waits for the backend.
      QCOMPARE(s->pushSwitch->isOn(), !wanted);
      // The end of the indicator marks the backend's answer. Only then may the switch and the
      // stored setting change, so the checks that follow have to wait for it.
      QVERIFY(d.waitUntil([&] { return !app().activityIndicator->isPlaying(); }, 15000));
      QCOMPARE(s->pushSwitch->isOn(), wanted);
      QCOMPARE(app().parse->getUserSettings(), QJsonObject({{"notifications", wanted}}));
      // The record is read back from the backend with master rights, which shows that the choice
      // reached the server and not just the local box.
      const QJsonObject record = asMaster(d, "GET", "users/" + u.id);
      QCOMPARE(record.value("settings").toObject(), QJsonObject({{"notifications", wanted}}));
    }
  }

  void pushSwitchRefused_data() {
    QTest::addColumn<QString>("environment");
    QTest::newRow("simulator") << "simulator";
    QTest::newRow("device") << "device";
  }
  // A refused change must leave four things as they were: the switch, the local setting, the
  // owner's record and the user's knowledge of it, which comes from an alert.
  void pushSwitchRefused() {
    QFETCH(QString, environment);
    AppDriver d;
    Persona p;
    p.environment = environment;
    d.start(p);
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    const BackendUser owner = signUpUser(d, "Owner");
    const BackendUser other = signUpUser(d, "Other");
    QVERIFY(!owner.id.isEmpty() && !other.id.isEmpty());
    // A login whose user id is not its session's: the backend refuses to write that user.
    BackendUser wrong = other;
    // The token still belongs to `other` while the id names `owner`, so the write is aimed at a
    // user whose session this is not.
    wrong.id = owner.id;
    // The choice is stored as true beforehand, so a switch that changed without waiting for the
    // backend would be found out by the checks at the end.
    storeLogin(wrong, 1, {{"notifications", true}});
    composer::gotoScene("Setting");
    d.advance(600);
    Setting* s = settingScreen();
    QVERIFY(s && s->pushSwitch);
    d.tap(s->pushSwitch);
    QVERIFY(d.waitUntil([&] { return !app().activityIndicator->isPlaying(); }, 15000));
    d.advance(300);
    const QString text = alertText();
    QVERIFY2(text.startsWith("Alert / "), qPrintable(text));
    // The simulator has one fixed sentence of its own. On a device the wording is left open, and
    // it is enough that some text follows the 8 characters of "Alert / ".
    if (environment == "simulator")
      QCOMPARE(text, QString("Alert / Push setting will only be editable on device"));
    else
      QVERIFY2(text.size() > QString("Alert / ").size(), qPrintable(text));
    QVERIFY(s->pushSwitch->isOn());
    QCOMPARE(app().parse->getUserSettings(), QJsonObject({{"notifications", true}}));
    // The owner's record had no settings before, so the key must still be missing; even a stored
    // true would mean that the write got through.
    QVERIFY(!asMaster(d, "GET", "users/" + owner.id).contains("settings"));
    shoot(d, "settings-push-refused-" + environment);
    QVERIFY(answerAlert(d, 1));
  }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
