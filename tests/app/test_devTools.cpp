// The developers' test bench, the component template and the frame-rate meter: every bench
// function on the app's own components, its file and download roads against real folders
// and a content server of the configuration, and the meter on the manual frame clock.
#include <QtTest>

#include <QFile>
#include <QGraphicsView>
#include <QJsonArray>
#include <QRandomGenerator>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "entry.h"
#include "modules/ModuleTemplate.h"
#include "modules/OpponentPhoto.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/SharingHandler.h"
#include "modules/TEST.h"
#include "modules/performance.h"
#include "platform/display.h"
#include "platform/native.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "support/archiveServer.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/Counter.h"
#include "utilities/TransparentButton.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"
#include "utilities/timerCounter.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace bench = varnelle::TEST;
namespace meter = varnelle::performance;

namespace {

// The rename and lesson-folder tests work under Documents, while the downloads of DownloadFiles
// and DownloadAll are looked for under Temporary.
QString docs(const QString& name) { return storage::pathForFile(name, Folder::Documents); }
QString temp(const QString& name) { return storage::pathForFile(name, Folder::Temporary); }

// Creates the parent folders first, so a test can name a path in a folder that does not exist yet.
// An older file is cut to nothing before writing. QVERIFY returns from this helper alone: a failed
// open is recorded, but the calling test runs on.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}
// A missing file reads as empty bytes, so comparing with expected content also fails when the file
// was never written.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A content server of the test: each path answers with its own name, or with the status
// the test sets for it.
struct Content {
  LocalServer server;
  QMap<QByteArray, int> status;
  ContentHost host;
  Content() {
    // The responder captures `this`, so a Content must stay where it was built for as long as its
    // server answers.
    server.setResponder([this](LocalServer::Received& r) {
      // A path without an entry in `status` gets 200; tests name just the paths that are to fail.
      const int s = status.value(r.target, 200);
      // The body of a good reply is the requested path itself, so a saved file tells which address
      // it came from. A refused one carries a short HTML page, which must not end up saved as a
      // sound or an archive.
      LocalServer::send(
          r, LocalServer::reply(s, s == 200 ? r.target : QByteArray("<html>no</html>"), "application/octet-stream"));
    });
    host.pointAt(server.url(QString()));
  }
  // The requested paths in the order the server holds them, refused ones included;
  // downloadFilesFails counts its 404 among them.
  QList<QByteArray> targets() const {
    QList<QByteArray> out;
    for (const auto& r : server.requests) out << r.target;
    return out;
  }
};

}  // namespace

// One driver serves all the tests. Qt Test calls init and cleanup around each test function and
// each data row, so every row begins with a newly started app.
class DevToolsTest : public QObject {
  Q_OBJECT

  AppDriver d;

 private slots:
  void init() {
    d.start();
    d.advance(700);
  }
  // Runs after a failed test too, where a QVERIFY has returned early, so the process-wide settings
  // are put back here and not at the end of the tests. The probe, for one, may still name the port
  // of a server that went away with its test.
  void cleanup() {
    varnelle::RandomFindingAnimation::setBuilder({});
    network::desktop::setConnectivityProbe(QString());
    loadConfig();
  }

  // From 1000 up the number is shown in thousands with at most one decimal, cut and not rounded:
  // 1999 is 1.999 thousand and gives 1.9, 123456 gives 123.4. A zero decimal is dropped, so 1000
  // gives 1. Smaller numbers and text that is no number come back unchanged.
  void convertNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("999 stays") << "999"
                               << "999";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("1500") << "1500"
                          << "1.5";
    QTest::newRow("whole thousand") << "1000"
                                    << "1";
    QTest::newRow("cut, not rounded") << "1999"
                                      << "1.9";
    QTest::newRow("tens of thousands") << "25000"
                                       << "25";
    QTest::newRow("large") << "123456"
                           << "123.4";
    QTest::newRow("not a number") << "abc"
                                  << "abc";
  }
  void convertNumber() {
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(bench::convertNumber(number), shown);
  }

  // The functions that are to do nothing send nothing and draw nothing.
  void doNothingFunctions() {
    // Both counts are taken before the calls, so whatever the start left pending or drawn does not
    // matter, just the difference.
    const int pending = network::pendingCount();
    const int children = Runtime::instance().stage()->numChildren();
    bench::deleteFriend();
    bench::TestXMLFileReading();
    bench::TestCoverFlow();
    // Gives work that was merely put off a chance to show before the counts are compared.
    d.advance(100);
    QCOMPARE(network::pendingCount(), pending);
    QCOMPARE(Runtime::instance().stage()->numChildren(), children);
    QVERIFY(d.logged(QStringLiteral("not part of the app")));
  }

  // Each drawing function puts its component on the stage as it says.
  void drawingFunctions() {
    bench::load();
    QCOMPARE(Runtime::instance().view()->backgroundBrush().color(), Color(0.15, 0.15, 0.15).toQColor());

    // The components are tried one after another on the same stage, and most are removed or
    // stopped before the next, so that they do not lie over each other or run on.
    varnelle::newButton::Button* button = bench::testCustomButton();
    QCOMPARE(button->text(), QStringLiteral("Button"));
    QCOMPARE(AppDriver::centreOf(button), QPointF(app().w, app().h));
    QVERIFY(d.tap(button));
    QVERIFY(d.logged(QStringLiteral("TEST: test")));
    button->removeSelf();

    varnelle::TransparentButton* row = bench::testTransparentButton();
    QCOMPARE(row->rect->width(), app().W - 100);
    QCOMPARE(row->rect->height(), 55.0);
    row->removeSelf();

    varnelle::InformationText* info = bench::testModuleText();
    QVERIFY(info->headingText() && !info->messageText());
    // Read before the clock moves, so this is the starting position. Within the next 400 ms the
    // text must have risen by a quarter of the screen height and be fully opaque.
    const double y = info->y();
    d.advance(400);
    QCOMPARE(info->alpha(), 1.0);
    QCOMPARE(info->y(), y - app().H / 4);
    info->removeSelf();

    Group* colours = bench::TestAppColors();
    // Each colour is found by its name, written on the stage as a label in black.
    for (const char* name : {"red", "blue", "green", "skin", "lightSkin", "brightSkin", "graySkin", "barBack"}) {
      DisplayObject* label = d.findText(QLatin1String(name));
      QVERIFY2(label, name);
      QCOMPARE(label->fill().color, Color(0, 0, 0));
    }
    colours->removeSelf();

    varnelle::AppTextField* field = bench::TestTextField();
    QCOMPARE(field->placeholder(), QStringLiteral("Placeholder"));
    QCOMPARE(field->returnKey(), QStringLiteral("done"));
    QCOMPARE(field->inputType(), QStringLiteral("default"));
    field->removeSelf();

    varnelle::Counter* counter = bench::counterShow();
    QCOMPARE(counter->text->text(), QStringLiteral("3"));
    counter->cancel();

    varnelle::timerCounter::Stopwatch* watch = bench::timerCounterShow();
    // One and a half seconds hold one full second, so the check does not hang on the exact moment
    // of a tick.
    d.advance(1500);
    QVERIFY(watch->seconds() >= 1);
    watch->stop();

    varnelle::SharingHandler* share = bench::TestSharingHandler();
    QVERIFY(share->panel());
    d.advance(600);
    QVERIFY(d.findText(QStringLiteral("Cancel")));
  }

  void alertFunction() {
    bench::TestCustomPopUp();
    d.advance(300);
    QCOMPARE(alertText(), QStringLiteral("Success / The photo has uploaded successfully."));
    QVERIFY(answerAlert(d, 1));
  }

  // The entry module's bench function is reachable and shows the bench's call.
  void entryLoadsBench() {
    // "Button" is the text of testCustomButton's button, so finding it shows that the entry
    // function reached the bench.
    varnelle::runTestBench();
    d.advance(20);
    QVERIFY(d.findText(QStringLiteral("Button")));
  }

  void moduleTemplate() {
    Group* g = varnelle::ModuleTemplate::create(Runtime::instance().stage(), {{"any", 1}});
    QVERIFY(g);
    QCOMPARE(g->numChildren(), 0);
  }

  // The search overlay shows at once, its search look on; 1000 ms later it shows the sample
  // match's opponent as a found one, and 500 ms after that the match screen opens with the
  // sample and the overlay is gone.
  void randomAnimation() {
    struct MatchTag {};
    using MatchStandIn = KeepingStandIn<MatchTag>;
    // Must be in place before the overlay is made, because the overlay opens "Match" by itself
    // once its time is up.
    standIn<MatchStandIn>({"Match"});
    app().parse->saveUserCredentials({{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"username", "me"}});
    // The QPointer turns null when the overlay is destroyed, which is how the end of the test sees
    // that it is gone and not merely hidden.
    QPointer<varnelle::FindingOverlay> overlay = bench::testRandomAnimation();
    QVERIFY(overlay);
    // The steps fall on either side of the two changes: 900 ms is before the find at 1000, 1100 is
    // after it, and 1600 is past the opening of the match at 1500.
    d.advance(900);
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->isFindingAnimPlaying());
    QVERIFY(overlay->opponentPhoto->text->text() != QStringLiteral("Bench O..."));
    d.advance(200);
    QVERIFY(!overlay->isFindingAnimPlaying());
    QCOMPARE(overlay->opponentPhoto->text->text(), QStringLiteral("Bench O..."));
    QVERIFY(overlay->isVisible());
    d.advance(500);
    QCOMPARE(d.currentScene(), QStringLiteral("Match"));
    QVERIFY(!overlay);
    const QJsonObject match = bench::sampleMatch();
    QCOMPARE(MatchStandIn::opened.size(), 1);
    QCOMPARE(MatchStandIn::opened.first().value("objectId").toString(), QStringLiteral("sampleMatch"));
    QCOMPARE(match.value("matchData").toArray().size(), 10);
    for (const char* key : {"player1", "player2"})
      QVERIFY(match.value(QLatin1String(key)).toObject().contains(QStringLiteral("objectId")));
    QVERIFY(!match.contains(QStringLiteral("matchCategory")));
  }

  // Every file moves under its own name (no file takes its neighbour's name, the last one
  // is not lost); hidden files and names already taken stay where they are.
  void renameFiles() {
    // Each file's content holds its original name, so a file moved under a neighbour's name would
    // be noticed.
    for (const char* n : {"a.png", "b.png", "c.png", ".DS_Store"})
      write(docs(QStringLiteral("common word/") + QLatin1String(n)), QByteArray("content of ") + n);
    write(docs(QStringLiteral("renamedWords/c.png")), "kept");
    // Of the four files a.png and b.png move; c.png is held back by the one already there, and
    // .DS_Store is hidden.
    QCOMPARE(bench::RenameFiles(), 2);
    QCOMPARE(read(docs("renamedWords/a.png")), QByteArray("content of a.png"));
    QCOMPARE(read(docs("renamedWords/b.png")), QByteArray("content of b.png"));
    QCOMPARE(read(docs("renamedWords/c.png")), QByteArray("kept"));
    QCOMPARE(read(docs("common word/c.png")), QByteArray("content of c.png"));
    QVERIFY(storage::exists(docs("common word/.DS_Store")));
    // A second run finds just the two files that were held back, and moves neither.
    QCOMPARE(bench::RenameFiles(), 0);
  }

  // The common words go in once more, the same rows as the first start's.
  void addCommonWords() {
    auto count = [] { return app().db->execAndGet("SELECT count(*) FROM CommonWords").getInt(); };
    const int first = count();
    QCOMPARE(first, 344);
    bench::AddDataToSQLite();
    // The rows are added to the existing ones, not put in their place.
    QCOMPARE(count(), 2 * first);
    // Pairs each row with the one 344 IDs later. A count equal to the first number of rows means
    // that each original has a copy with the same category and meanings, and that the new IDs
    // follow on from the old.
    QCOMPARE(app()
                 .db
                 ->execAndGet("SELECT count(*) FROM CommonWords a JOIN CommonWords b ON b.ID = a.ID + 344 "
                              "WHERE a.Category = b.Category AND a.UrduMeaning = b.UrduMeaning "
                              "AND a.EnglishMeaning = b.EnglishMeaning")
                 .getInt(),
             first);
  }

  void moveOlderLessonFiles() {
    // Fills the older shared folders with lesson 2's pictures and sounds; the checks below take
    // word 251 for the pictures and word 500 for the sounds.
    for (int n = varnelle::words::firstWord(2); n <= varnelle::words::lastWord(2); ++n) {
      write(docs(QStringLiteral("words/%1.png").arg(n)), "p");
      write(docs(QStringLiteral("sounds/%1.mp3").arg(n)), "s");
    }
    bench::MoveAssestToLessonFolders();
    QVERIFY(storage::exists(docs("lesson2/251.png")) && storage::exists(docs("lesson2/500.mp3")));
    // Gone from the old folder, so the files were moved and not copied.
    QVERIFY(!storage::exists(docs("words/251.png")));
  }

  // The sounds first..last, and no more, from the content server of the configuration.
  void downloadFiles() {
    // Has to exist before the download starts, since its constructor points the content address at
    // the test's server.
    Content content;
    // Two flags, because `ok` alone could not tell a failed download from one that has not ended.
    bool ended = false, ok = false;
    bench::DownloadFiles(5, 7, [&](bool r) {
      ended = true;
      ok = r;
    });
    QVERIFY(d.waitUntil([&] { return ended; }));
    QVERIFY(ok);
    // Comparing the whole list checks the order as well, and that nothing before 5 or after 7 was
    // asked for.
    QCOMPARE(content.targets(),
             (QList<QByteArray>{"/uploads/sounds/5.mp3", "/uploads/sounds/6.mp3", "/uploads/sounds/7.mp3"}));
    QCOMPARE(read(temp("6.mp3")), QByteArray("/uploads/sounds/6.mp3"));
    QVERIFY(!openAlert());
  }

  // The same sound is missing in both rows; what differs is whether the connectivity probe finds a
  // listener, and that chooses the alert's text.
  void downloadFilesFails_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("alert");
    QTest::newRow("online, a missing sound") << true << "Downloading Failed / Some Other Problem.";
    QTest::newRow("offline") << false
                             << "Downloading Failed / Please download the lesson again after checking internet "
                                "connectivity as it seems to be down";
  }
  void downloadFilesFails() {
    QFETCH(bool, online);
    QFETCH(QString, alert);
    Content content;
    content.status["/uploads/sounds/6.mp3"] = 404;
    // A 6.mp3 left by an earlier test would be taken for a saved failure in the check below.
    storage::removeFile(temp("6.mp3"));
    // Online, the probe is sent to the content server's own port; offline, to a port where nobody
    // listens. The content server itself answers in both rows.
    network::desktop::setConnectivityProbe(online ? QStringLiteral("127.0.0.1:%1").arg(content.server.port())
                                                  : QStringLiteral("127.0.0.1:%1").arg(LocalServer::closedPort()));
    // `ok` starts as true, so the false checked below can have come from the callback alone.
    bool ended = false, ok = true;
    bench::DownloadFiles(5, 8, [&](bool r) {
      ended = true;
      ok = r;
    });
    QVERIFY(d.waitUntil([&] { return ended; }));
    QVERIFY(!ok);
    // It stops at the failure.
    QCOMPARE(content.targets().size(), 2);
    QVERIFY(!storage::exists(temp("6.mp3")));
    d.advance(300);
    QCOMPARE(alertText(), alert);
    QVERIFY(answerAlert(d, 1));
  }

  // Every lesson archive from its real address, side by side.
  void downloadAll() {
    Content content;
    content.status["/uploads/zips/lesson9.zip"] = 500;
    // Minus one means not reported yet, as zero could be a real count of arrivals.
    int arrived = -1;
    bench::DownloadAll([&](int n) { arrived = n; });
    QVERIFY(d.waitUntil([&] { return arrived >= 0; }, 20000));
    // Lesson 1 ships with the app, so one request fewer than there are lessons is made, and the
    // refused lesson 9 takes one more off the arrivals. A single failure does not stop the others.
    QCOMPARE(arrived, varnelle::words::kLessons - 2);
    QCOMPARE(content.targets().size(), varnelle::words::kLessons - 1);
    QCOMPARE(read(temp("lesson30.zip")), QByteArray("/uploads/zips/lesson30.zip"));
    QVERIFY(!storage::exists(temp("lesson9.zip")));
  }

  // The account requests against the real backend: replies logged, the session token not.
  void accountRequests() {
    // The backend keeps its accounts between runs, so a random name avoids meeting one that is
    // already taken.
    const QString name = QStringLiteral("bench") + QString::number(QRandomGenerator::global()->generate64(), 36);
    const QJsonObject user{{"username", name}, {"password", "pw-" + name}, {"email", name + "@example.invalid"}};
    bench::signup(user);
    // The login must wait for the signup's reply, or the account might not exist yet.
    QVERIFY(d.waitUntil([&] { return d.logged(QStringLiteral("TEST: signup: ")); }, 15000));
    bench::login(QJsonObject{{"username", name}, {"password", "pw-" + name}});
    QVERIFY(d.waitUntil([&] { return d.logged(QStringLiteral("TEST: login: ")); }, 15000));
    // The name shows that the reply itself was logged. Session tokens begin with "r:", so its
    // absence, with the "(not logged)" mark, shows that the token was left out.
    const QString line = d.logLines().filter(QStringLiteral("TEST: login: ")).constLast();
    QVERIFY2(line.contains(name), qPrintable(line));
    QVERIFY(line.contains(QStringLiteral("(not logged)")));
    QVERIFY(!line.contains(QStringLiteral("r:")));
    bench::forgotPassword(name + "@example.invalid");
    QVERIFY(d.waitUntil([&] { return d.logged(QStringLiteral("TEST: forgotPassword")); }, 15000));
  }

  // The meter's line from its parts.
  void meterLine_data() {
    // The bytes are shown in millions, cut to two decimals: 12345678 gives 12.34 and 9999 gives
    // 00.00. The rate is filled with zeros to two digits and the kilobytes to three, but a longer
    // number such as 51234 is kept whole.
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("kb");
    QTest::addColumn<QString>("line");
    QTest::newRow("start") << 0 << qint64(0) << qint64(0) << "fps:00 TM:00.00 M:000";
    QTest::newRow("cut to hundredths") << 59 << qint64(12345678) << qint64(51234) << "fps:59 TM:12.34 M:51234";
    QTest::newRow("under 10 kB") << 60 << qint64(9999) << qint64(7) << "fps:60 TM:00.00 M:007";
  }
  void meterLine() {
    QFETCH(int, fps);
    QFETCH(qint64, bytes);
    QFETCH(qint64, kb);
    QFETCH(QString, line);
    QCOMPARE(meter::Meter::line(fps, bytes, kb), line);
  }

  void meter() {
    meter::Meter* m = meter::newPerformanceMeter();
    QCOMPARE(m->text->text(), QStringLiteral("fps:00 TM:00.00 M:000"));
    QCOMPARE(m->text->y(), 25.0);
    // The first frame and a frame at the same time have no interval: no rate, no fault.
    m->frame(1000);
    m->frame(1000);
    QVERIFY(m->text->text().startsWith(QStringLiteral("fps:00 ")));
    d.advance(100);
    const QString running = m->text->text();
    // Frames 16 ms apart make about 62 a second and 17 ms apart about 58, so a rate in the fifties
    // or sixties is right.
    QVERIFY2(running.startsWith(QStringLiteral("fps:5")) || running.startsWith(QStringLiteral("fps:6")),
             qPrintable(running));
    QVERIFY(meter::Meter::residentKilobytes() > 0);
    QVERIFY(!running.endsWith(QStringLiteral(" M:000")));

    QVERIFY(d.tap(m->text));
    QVERIFY(!m->updating());
    // Paused, the text is almost invisible but stays on the stage, where the second tap below must
    // still reach it.
    QCOMPARE(m->text->alpha(), 0.01);
    const QString kept = m->text->text();
    // A new picture would change the memory figures of a running meter, so the unchanged text
    // shows that it really stands still.
    new Image(Runtime::instance().stage(), QStringLiteral("assets/images/bg.png"), Folder::Resource);
    d.advance(500);
    QCOMPARE(m->text->text(), kept);

    QVERIFY(d.tap(m->text));
    QVERIFY(m->updating());
    QCOMPARE(m->text->alpha(), 1.0);
    d.advance(100);
    QVERIFY(m->text->text().startsWith(QStringLiteral("fps:5")) || m->text->text().startsWith(QStringLiteral("fps:6")));
  }

  void screenshots_data() { addScreenSizes(); }
  void screenshots() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    Persona p;
    p.model = model;
    p.screen = screen;
    // init has already started the app on the default device; this starts it again on the row's
    // model and screen.
    d.start(p);
    d.advance(700);
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    // The bench draws over the home screen: a plain stage shows what it draws alone.
    bench::load();
    // Hides what is on the stage at this moment; the components drawn afterwards stay visible.
    for (DisplayObject* o : Runtime::instance().stage()->children()) o->setVisible(false);
    Group* colours = bench::TestAppColors();
    QVERIFY(d.screenshot(AppDriver::shotPath(QStringLiteral("bench-colours-") + size)));
    // Taken away so that the colours do not appear in the second picture.
    colours->removeSelf();
    d.advance(20);
    // The field stands where the factory puts it; the button goes below it to be seen.
    bench::testCustomButton()->setPosition(app().w, app().h + 80);
    bench::TestTextField();
    meter::newPerformanceMeter();
    d.advance(200);
    QVERIFY(d.screenshot(AppDriver::shotPath(QStringLiteral("bench-button-field-meter-") + size)));
  }
};

// Supplies main() and runs the private slots. The .moc file is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(DevToolsTest)
#include "test_devTools.moc"
