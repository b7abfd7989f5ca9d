// Start-up: content area, the settings store across starts, the splash, system events.
#include <QtTest>

#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/menuPanel.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "screens/MainMenu.h"
#include "support/boxWrites.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

using namespace testsupport;
using varnelle::app;

namespace {
// Scene names in the order their suspend hook ran. It is shared by all the cases of this program,
// so a case must clear it before it compares.
QStringList g_backgrounded;

// A placeholder scene whose one addition is to note its own name when the app tells it that it
// goes to the background.
class Stand : public StandIn {
 public:
  void onBackGroundApp() override { g_backgrounded << sceneName; }
};

// One class stands under all three names, so a difference in who gets the suspend call can come
// from the scene's name alone.
void registerStands() { standIn<Stand>({"Match", "Learning", "Elsewhere"}); }

// What the window shows when it first paints.
class FirstPaint : public QObject {
 public:
  // A latch: the first paint sets it and later paints leave the record alone. The other fields
  // mean something only once it is true.
  bool painted = false;
  QString scene;
  bool changing = false, splashPictureDecoded = false;
  bool hiddenPartsBuilt = false;  // the home screen's side menu or search overlay

 protected:
  // A filter sees the event before the watched widget does, so the record shows the state the
  // first frame is about to be drawn from, not what the drawing brings about. The paint itself
  // goes on, as the base class's answer is passed back.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      scene = platform::composer::getSceneName("current");
      changing = platform::composer::isChanging();
      splashPictureDecoded = platform::Image::isDecoded("assets/images/Default.png");
      const auto* home = qobject_cast<varnelle::MainMenu*>(platform::composer::getScene("MainMenu"));
      // Without a home screen at that moment `home` is null and the answer is false, as for a
      // splash that is still showing.
      hiddenPartsBuilt = home && (home->sideMenu || home->animator);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in `_data` gives the
// rows for the one it is named after. Most cases start the app through AppDriver; those that need
// their own launch options call startApp and must call stopApp, and one runs the built program as
// a process to see its exit code.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void contentArea_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The width is fixed and the height follows the screen's shape: 720 x 1280 gives 320 * 1280 /
    // 720, about 568.9 units, and the tablet's 1200 x 1920 gives 512. An iPad has 360 units across
    // instead, so 1536 x 2048 gives 360 * 2048 / 1536 = 480.
    QTest::newRow("Android 9:16") << "Android" << QSize(720, 1280) << 320.0 << 320.0 * 16 / 9;
    QTest::newRow("Android tablet") << "Android" << QSize(1200, 1920) << 320.0 << 512.0;
    QTest::newRow("iPhone") << "iPhone" << QSize(750, 1334) << 320.0 << 320.0 * 1334 / 750;
    QTest::newRow("iPad") << "iPad" << QSize(1536, 2048) << 360.0 << 480.0;
    QTest::newRow("iPad Pro is not iPad") << "iPad Pro" << QSize(2048, 2732) << 320.0 << 320.0 * 2732 / 2048;
  }
  void contentArea() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    QFETCH(double, width);
    QFETCH(double, height);
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    d.start(p);
    QCOMPARE(app().W, width);
    // The heights come of divisions that need not end, such as 320 * 16 / 9, so they are compared
    // within a tolerance.
    QVERIFY(qAbs(app().H - height) < 1e-9);
    QCOMPARE(app().w, width / 2);
    QCOMPARE(app().h, app().H / 2);
    QCOMPARE(varnelle::device().isApple, model.startsWith("iP"));
    // The keyboard goes by the start of the model's name, the width by the whole of it: "iPad Pro"
    // gets the iPad's 107 here but the 320 units of a phone above.
    QCOMPARE(varnelle::device().keyboardHeight, model.startsWith("iPad") ? 107.0 : 216.0);
    // The background covers the whole content area.
    QVERIFY(app().bg);
    QCOMPARE(app().bg->contentBounds(), QRectF(0, 0, width, app().H));
  }

  void appWideValues() {
    AppDriver d;
    d.start();
    QCOMPARE(platform::nameOf(app().TransitionEffectLeft), QString("slideRight"));
    QCOMPARE(platform::nameOf(app().TransitionEffectRight), QString("slideLeft"));
    QCOMPARE(app().TransitionTime, 250.0);
    QCOMPARE(app().parse->appVerisionNo, QString("3.0"));
    QVERIFY(app().parse->hasRestKey());
    QVERIFY(!app().parse->statusLogging() && !app().parse->bodyLogging());
    QVERIFY(platform::Runtime::instance().statusBarHidden());
    // The palette is made of exact 1/255 steps.
    QCOMPARE(varnelle::COLORS.red.r * 255, 103.0);
    QCOMPARE(varnelle::COLORS.barBack.a, 0.9);
  }

  void firstStartWritesTheDefaultsOnly() {
    AppDriver d;
    d.start();
    const QJsonObject s = d.settings();
    const QJsonObject expected{
        {"testYourKnowledge", 1},        {"practiceEnglish", 1},           {"practiceUrdu", 1},
        {"reverseTranslation", 0},       {"arabicTranslation", 1},         {"autoTranslation", 1},
        {"allLessonsDownloaded", false}, {"allDownloadInProgress", false}, {"firstTimeAppLaunch", true},
        {"downloadingInProgress", false}};
    // Compares values and types as JSON has them, so a default of 1 written as true would fail.
    for (auto it = expected.begin(); it != expected.end(); ++it) QCOMPARE(s.value(it.key()), it.value());
    QCOMPARE(s.value("lessonsDownloadingProgress").toArray().size(), 30);
    // Closes the set: the ten defaults and the progress list make eleven keys, and a twelfth fails
    // here whatever its name. A new default has to be added to `expected`.
    QCOMPARE(s.keys().size(), expected.size() + 1);
    QVERIFY(app().updateData->getValue("donateCounter").isUndefined());
    QVERIFY(app().updateData->getValue("FromMenu").isUndefined());
  }

  // A key is removed by an undefined value as by a null one, on disk too.
  void removingAKey_data() {
    QTest::addColumn<QJsonValue>("removal");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined);
  }
  void removingAKey() {
    QFETCH(QJsonValue, removal);
    AppDriver d;
    d.start();
    auto* store = app().updateData.get();
    store->setValue("FromMenu", QStringLiteral("Quiz"));
    // Shows that the key did reach the file; otherwise its absence at the end would prove nothing
    // about the removal.
    QVERIFY(d.settings().contains("FromMenu"));
    store->setValue("FromMenu", removal);
    QVERIFY(store->getValue("FromMenu").isUndefined());
    QVERIFY(!d.settings().contains("FromMenu"));
  }

  // The values set here differ from the defaults, such as `practiceUrdu` at 0 instead of 1, so a
  // restart that wrote the defaults again would show as a changed key.
  void laterStartsKeepEverythingButThePerStartValues() {
    AppDriver d;
    d.start();
    auto* store = app().updateData.get();
    store->setValue("practiceUrdu", 0);
    store->setValue("FromMenu", QStringLiteral("Quiz"));
    store->setValue("chapterTable", QJsonArray{3, 1, 2});
    store->setValue("firstTimeAppLaunch", false);
    store->setValue("downloadingInProgress", true);
    store->setValue("allDownloadInProgress", true);
    for (int lesson = 1; lesson <= 30; ++lesson) store->setLessonsDownloadingProgress(lesson, QString::number(lesson));
    // A default-made QJsonValue is null, so this removes the key. The snapshot is taken after it,
    // and the restart must not bring the key back.
    store->setValue("FromMenu", QJsonValue());
    const QJsonObject before = d.settings();
    d.restart();
    const QJsonObject after = d.settings();
    for (const QString& key : before.keys()) {
      // These four are reset or worked out anew at a start, so they may differ. Three are checked
      // below; the fourth has a case of its own.
      if (key == "lessonsDownloadingProgress" || key == "downloadingInProgress" || key == "allDownloadInProgress" ||
          key == "allLessonsDownloaded")
        continue;
      QCOMPARE(after.value(key), before.value(key));
    }
    QVERIFY(!after.contains("FromMenu"));
    QCOMPARE(after.value("downloadingInProgress"), QJsonValue(false));
    QCOMPARE(after.value("allDownloadInProgress"), QJsonValue(false));
    for (const QJsonValue& v : after.value("lessonsDownloadingProgress").toArray()) QCOMPARE(v, QJsonValue(-1));
  }

  // The entry is stored as it was given, here as text, and turned into a number on reading.
  // Lessons count from 1 and the list from 0, so lesson 7 is entry 6, and its 29 neighbours must
  // stay at -1.
  void progressEntryAsText() {
    AppDriver d;
    d.start();
    auto* store = app().updateData.get();
    store->setLessonsDownloadingProgress(7, QStringLiteral("42"));
    QCOMPARE(store->getLessonsDownloadingProgress(7), 42.0);
    const QJsonArray list = d.setting("lessonsDownloadingProgress").toArray();
    QCOMPARE(list.at(6), QJsonValue(QStringLiteral("42")));
    for (int i = 0; i < 30; ++i)
      if (i != 6) QCOMPARE(list.at(i), QJsonValue(-1));
    // Zero is progress like any other and must not be read as "none", which is -1.
    store->setLessonsDownloadingProgress(7, 0);
    QCOMPARE(store->getLessonsDownloadingProgress(7), 0.0);
  }

  void splashTiming_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<double>("waitsMs");
    QTest::newRow("simulator goes on at once") << "simulator" << 0.0;
    QTest::newRow("device waits 3000 ms") << "device" << 3000.0;
  }
  void splashTiming() {
    QFETCH(QString, environment);
    QFETCH(double, waitsMs);
    AppDriver d;
    Persona p;
    p.environment = environment;
    d.start(p);
    // Both environments begin on the splash, since no time has passed yet on the driver's clock.
    QCOMPARE(d.currentScene(), QString("Splash"));
    auto isSplashPicture = [](platform::DisplayObject* o) {
      auto* img = qobject_cast<platform::Image*>(o);
      return img && img->path() == "assets/images/Default.png";
    };
    // Finding the picture once here shows that the predicate works, which gives the empty result
    // after the change its meaning.
    QCOMPARE(d.findAll(isSplashPicture).size(), 1);
    if (waitsMs > 0) {
      // Brackets the wait: at 2950 ms the splash must still be there, and the 100 ms that follow
      // lead to 3050 ms, past the change. The simulator gets those 100 ms alone.
      d.advance(waitsMs - 50);
      QCOMPARE(d.currentScene(), QString("Splash"));
    }
    d.advance(100);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    // Home comes in with a fade of 0 ms: fully shown at once, nothing slid.
    auto* home = platform::composer::getScene("MainMenu");
    QCOMPARE(home->view->x(), 0.0);
    QCOMPARE(home->view->alpha(), 1.0);
    // The splash scene must be gone, not just covered by the home screen.
    QVERIFY(!platform::composer::getScene("Splash"));
    QVERIFY(d.findAll(isSplashPicture, false).isEmpty());
    // On a device nothing is logged at all; the simulator logs.
    QCOMPARE(d.logLines().isEmpty(), environment == "device");
  }

  // The window opens on the screen the start ends on: the home screen, complete, in a
  // simulator (whose splash picture is never drawn and so never decoded), the splash on a
  // device; never a start half-way through its screen changes.
  //
  // On the app's own clock the window does not wait for the frame timer's beat between the
  // start's screen changes: it paints within a few turns of the event loop, with no time let
  // pass.
  void firstPaintedFrame_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("manualClock");
    QTest::addColumn<QString>("scene");
    for (const bool manual : {true, false}) {
      const char* clock = manual ? "manual clock" : "own clock";
      QTest::addRow("simulator, %s: the home screen", clock) << "simulator" << manual << "MainMenu";
      QTest::addRow("device, %s: the splash", clock) << "device" << manual << "Splash";
    }
  }
  void firstPaintedFrame() {
    QFETCH(QString, environment);
    QFETCH(bool, manualClock);
    QFETCH(QString, scene);
    QTemporaryDir dir;
    varnelle::LaunchOptions o;
    o.documents = dir.filePath("documents");
    o.temporary = dir.filePath("temporary");
    o.resources = resourcesDir();
    o.config = configFile();
    o.environment = environment;
    o.manualClock = manualClock;
    o.showWindow = true;
    // The cases share one process, so a splash picture decoded by an earlier one could still be in
    // the cache and make the simulator's rows fail.
    platform::Image::clearCache();
    QVERIFY(varnelle::startApp(o));
    platform::Runtime& rt = platform::Runtime::instance();
    FirstPaint probe;
    // A QGraphicsView paints on its viewport, so the filter goes there and not on the view. It has
    // to be in place before the event loop turns below, or the first paint could be missed.
    rt.view()->viewport()->installEventFilter(&probe);
    if (manualClock) {
      // The event loop runs between frames, as it does with the app's own clock.
      for (int frame = 0; frame < 30 && !probe.painted; ++frame) {
        for (int i = 0; i < 5 && !probe.painted; ++i) QCoreApplication::processEvents();
        if (!probe.painted) rt.advance(1000.0 / 60);
      }
    } else {
      // Twenty turns with no waiting between them: a start that needed the frame timer's beat
      // would still be unpainted at the end and fail.
      for (int turn = 0; turn < 20 && !probe.painted; ++turn) QCoreApplication::processEvents();
    }
    rt.view()->viewport()->removeEventFilter(&probe);
    // The home screen's side menu and search overlay are not in its first frame: they follow
    // it, the overlay above everything, the menu hidden at the back.
    bool hiddenPartsFollow = true;
    if (scene == "MainMenu") {
      auto* home = qobject_cast<varnelle::MainMenu*>(platform::composer::getScene("MainMenu"));
      // Gives the hidden parts their turns of the event loop without advancing any clock. The loop
      // ends as soon as the side menu exists, or at once if there is no home screen.
      for (int turn = 0; turn < 20 && home && !home->sideMenu; ++turn) QCoreApplication::processEvents();
      // The list of children runs from back to front: the side menu must be its first entry and
      // the overlay its last.
      hiddenPartsFollow = home && home->sideMenu && home->animator && !home->sideMenu->isVisible() &&
                          home->view->children().front() == static_cast<platform::DisplayObject*>(home->sideMenu) &&
                          home->view->children().back() == static_cast<platform::DisplayObject*>(home->animator) &&
                          varnelle::MainMenu::lastAnimator() == home->animator;
    }
    // The app is stopped before the checks because a failed QVERIFY or QCOMPARE returns from the
    // function at once and would leave the app running for the next case. That is why the results
    // are gathered in variables first.
    varnelle::stopApp();
    QVERIFY2(probe.painted, "the window never painted");
    QCOMPARE(probe.scene, scene);
    QVERIFY(!probe.changing);
    QCOMPARE(probe.splashPictureDecoded, environment == "device");
    QVERIFY(!probe.hiddenPartsBuilt);
    QVERIFY(hiddenPartsFollow);
  }

  // The window carries the app's name from the configuration it runs with.
  void windowTitleIsTheConfiguredName() {
    QTemporaryDir dir;
    loadConfig();
    // Starts from the configuration the tests normally use and changes the name alone, so that the
    // app accepts the file for the rest.
    QJsonObject config = varnelle::config::raw();
    QJsonObject appPart = config.value("app").toObject();
    appPart.insert("name", "Brisvane");
    // `appPart` is a copy, so the changed part has to be put back into the whole.
    config.insert("app", appPart);
    const QString path = dir.filePath("renamed.json");
    QFile renamed(path);
    QVERIFY(renamed.open(QIODevice::WriteOnly));
    renamed.write(QJsonDocument(config).toJson());
    // Closing writes out what is buffered; the app reads the file by its path right after.
    renamed.close();
    varnelle::LaunchOptions o;
    o.documents = dir.filePath("documents");
    o.temporary = dir.filePath("temporary");
    o.resources = resourcesDir();
    o.config = path;
    o.manualClock = true;
    o.showWindow = false;
    QVERIFY(varnelle::startApp(o));
    const QString title = platform::Runtime::instance().view()->windowTitle();
    varnelle::stopApp();
    QCOMPARE(title, QStringLiteral("Brisvane"));
  }

  // A later start saves the settings box twice, whatever it holds: the per-start values
  // together, and `allLessonsDownloaded` as recomputed. It writes nothing more.
  void laterStartSavesThePerStartValuesOnce_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("nothing changed since the last start") << "";
    QTest::newRow("a download's states left behind") << "download";
    QTest::newRow("every lesson present since") << "allPresent";
    QTest::newRow("a lesson gone since") << "lessonGone";
  }
  void laterStartSavesThePerStartValuesOnce() {
    QFETCH(QString, before);
    AppDriver d;
    // With lessons 2 to 30 in their folders the first start stores `allLessonsDownloaded` as true.
    // Taking lesson 30 away afterwards makes the next start turn it back to false.
    if (before == "lessonGone")
      for (int lesson = 2; lesson <= 30; ++lesson) makeLessonPresent(d.documents(), lesson);
    d.start();
    // Lets the first run finish its own writes, so that they cannot be mistaken for those of the
    // later start.
    d.advance(500);  // past the first run's own writes
    if (before == "download") {
      app().updateData->setValue("downloadingInProgress", true);
      app().updateData->setLessonsDownloadingProgress(5, QStringLiteral("42"));
    }
    d.stop();
    if (before == "allPresent")
      for (int lesson = 2; lesson <= 30; ++lesson) makeLessonPresent(d.documents(), lesson);
    if (before == "lessonGone") QVERIFY(QDir(d.documents() + "/lesson30").removeRecursively());
    // Only the writes made while the start runs are counted. The documents folder is the one the
    // first run used, which is what makes this a later start.
    QCOMPARE(boxWritesDuring(d.documents(), [&] { d.start(); }), 2);
    QCOMPARE(d.setting("allLessonsDownloaded"), QJsonValue(before == "allPresent"));
    QCOMPARE(d.setting("downloadingInProgress"), QJsonValue(false));
    // Entry 4 is lesson 5, where the "download" row left "42".
    QCOMPARE(d.setting("lessonsDownloadingProgress").toArray().at(4), QJsonValue(-1));
  }

  // Every write is saved, also of the value the box holds: a save that failed is made good
  // by the next write of the same value.
  void aFailedSaveIsRetriedByTheSameValue() {
    AppDriver d;
    d.start();
    d.advance(500);
    const QString file = d.documents() + "/data.json";
    // Reads the key from the file itself, past the store's memory. A file that cannot be opened
    // and a key that is not there both give undefined.
    auto onDisk = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object().value("letters")
                                         : QJsonValue(QJsonValue::Undefined);
    };
    // A folder in the file's place, with something in it, refuses the save.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file + "/held"));
    app().updateData->setValue("letters", "kept");
    QVERIFY(QDir(file).removeRecursively());
    QCOMPARE(onDisk(), QJsonValue(QJsonValue::Undefined));
    // The failed save does not undo the value in memory. Memory and disk now differ, and the next
    // write is equal to memory, so a store that skipped unchanged values would never save it.
    QCOMPARE(app().updateData->getValue("letters"), QJsonValue("kept"));
    app().updateData->setValue("letters", "kept");
    QCOMPARE(onDisk(), QJsonValue("kept"));
    // The same for a removal.
    QVERIFY(QFile::rename(file, file + ".aside"));
    QVERIFY(QDir().mkpath(file + "/held"));
    app().updateData->setValue("letters", QJsonValue::Null);
    QVERIFY(QDir(file).removeRecursively());
    QVERIFY(QFile::rename(file + ".aside", file));
    QCOMPARE(onDisk(), QJsonValue("kept"));
    // The key is already gone from memory here, yet the removal must still be written.
    app().updateData->setValue("letters", QJsonValue::Null);
    QCOMPARE(onDisk(), QJsonValue(QJsonValue::Undefined));
  }

  void splashLeftEarlyDoesNotMoveOn() {
    AppDriver d;
    Persona p;
    p.environment = "device";
    d.start(p);
    registerStands();
    d.advance(1000);
    platform::composer::gotoScene("Elsewhere", {});
    // Brings the time since the start to 5000 ms, past the 3000 ms at which the splash would have
    // moved on. The change it had planned must not pull the user away from the screen opened at
    // 1000 ms.
    d.advance(4000);
    QCOMPARE(d.currentScene(), QString("Elsewhere"));
  }

  void suspendReachesOnlyMatchAndLearning_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("called");
    QTest::newRow("Match") << "Match" << true;
    QTest::newRow("Learning") << "Learning" << true;
    QTest::newRow("another screen") << "Elsewhere" << false;
  }
  void suspendReachesOnlyMatchAndLearning() {
    QFETCH(QString, screen);
    QFETCH(bool, called);
    AppDriver d;
    d.start();
    registerStands();
    d.advance(50);
    platform::composer::gotoScene(screen, {});
    d.advance(50);
    // Drops what earlier rows or the scene changes above may have noted, so that the list holds
    // the suspend's calls alone.
    g_backgrounded.clear();
    d.sendSystemEvent("applicationSuspend");
    QCOMPARE(g_backgrounded, called ? QStringList{screen} : QStringList{});
    d.sendSystemEvent("applicationResume");
    // The count must stay as the suspend left it, 1 or 0: the resume does not call the hook.
    QCOMPARE(g_backgrounded.size(), called ? 1 : 0);
  }

  void backKeyOnAndroidOnly_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("calls");
    QTest::newRow("Android") << "Android" << 1;
    QTest::newRow("iPhone") << "iPhone" << 0;
  }
  void backKeyOnAndroidOnly() {
    QFETCH(QString, model);
    QFETCH(int, calls);
    AppDriver d;
    Persona p;
    p.model = model;
    d.start(p);
    int n = 0;
    // The counter takes the place of whatever handler the start left. One press must reach it once
    // on Android and not at all on an iPhone.
    app().globalBackButton = [&n] {
      ++n;
      return true;
    };
    d.pressBack();
    QCOMPARE(n, calls);
  }

  // The overlay has to exist after the start, ready for use, but must not be running.
  void busyOverlayIsStoppedOnceStarted() {
    AppDriver d;
    d.start();
    QVERIFY(app().activityIndicator);
    QVERIFY(!app().activityIndicator->isPlaying());
  }

  void exitClosesTheDatabase() {
    AppDriver d;
    d.start();
    d.advance(50);
    QVERIFY(app().db);
    d.sendSystemEvent("applicationExit");
    // Tested as a pointer: the exit event must leave it null.
    QVERIFY(!app().db);
  }

  void databaseCopyIsKept() {
    AppDriver d;
    d.start();
    const QString copy = d.documents() + "/TehmarDictionary";
    QVERIFY(QFile::exists(copy));
    d.stop();
    {
      // Marks the copy with a table the shipped database does not have; a start that copied the
      // database afresh would lose it. The braces close this connection before the app opens the
      // file again.
      auto db = d.openDatabase();
      db->exec("CREATE TABLE Marker (x)");
    }
    d.start();
    auto db = d.openDatabase();
    QVERIFY(db->tableExists("Marker"));
  }

  // Lessons already in their folders count at the same start.
  void allLessonsDownloadedIsComputedEachStart() {
    AppDriver d;
    // Lessons 2 to 29 are made complete and lesson 30 is not, so one unfinished lesson is enough
    // to keep the value false. Completing it between two starts turns it true.
    for (int lesson = 2; lesson <= 30; ++lesson) makeLessonPresent(d.documents(), lesson, lesson != 30);
    d.start();
    QCOMPARE(d.setting("allLessonsDownloaded"), QJsonValue(false));
    d.stop();
    makeLessonPresent(d.documents(), 30);
    d.start();
    QCOMPARE(d.setting("allLessonsDownloaded"), QJsonValue(true));
  }

  // A configuration that was asked for and cannot be read stops the app with a message,
  // rather than running on the built-in one (other servers, other keys).
  void unreadableConfigurationStopsTheApp_data() {
    QTest::addColumn<QByteArray>("content");
    // Empty content means that the file is not written at all, so the path leads nowhere.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{\"backend\": ");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
  }
  void unreadableConfigurationStopsTheApp() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("varnelle.json");
    if (!content.isEmpty()) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    // The program runs as a process of its own because the case is about how it ends: its exit
    // code and its error output.
    QProcess p;
    p.setProcessEnvironment([] {
      // Adds to the inherited environment instead of replacing it, so the program still finds what
      // it needs there. The offscreen platform lets it run without a display.
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert("QT_QPA_PLATFORM", "offscreen");
      return env;
    }());
    p.start(VARNELLE_BUILD_DIR "/varnelle",
            {"--config", path, "--documents", dir.filePath("d"), "--temporary", dir.filePath("t")});
    // A program that went on with some other configuration would not end by itself, and fails here
    // after 20 seconds.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(p.readAllStandardError().contains(path.toLocal8Bit()), "the message names the file");
    // The refusal must come before the settings store is written, so a failed start leaves no
    // settings file behind.
    QVERIFY(!QFile::exists(dir.filePath("d/data.json")));
  }
};

// Supplies main(). The include after it is needed because a class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
