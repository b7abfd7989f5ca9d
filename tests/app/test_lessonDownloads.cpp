// The lesson archive downloads through the lesson picker, against the content server
// with its real archives and against servers of the test that fail in every way a
// transfer can: 404, error pages, cut and stalled bodies, hostile archives.
#include <QtTest>

#include <QDirIterator>

#include "app.h"
#include "modules/lessonDownloads.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "platform/storage.h"
#include "screens/Lessons.h"
#include "support/archiveServer.h"
#include "support/boxWrites.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/percentageDial.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::CustomPopUp;
using varnelle::Lessons;
namespace words = varnelle::words;
namespace downloads = varnelle::lessonDownloads;
namespace utils = varnelle::utils;
using Fault = ArchiveServer::Fault;

namespace {

const QString kFailedTitle = QStringLiteral("Downloading Failed");
const QString kFailedText =
    QStringLiteral("Please download the lesson again after checking internet connectivity as it seems to be down");

// Every file below a folder, relative to it.
QStringList filesBelow(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

class Fixture {
 public:
  AppDriver d;
  ContentHost host;

  void start(const Persona& p = {}) {
    d.start(p);
    d.advance(700);
    // The machine's interfaces are no business of these tests: "online" means the
    // content server answers.
    network::desktop::setConnectivityProbe(contentServerAddress());
    // The home screen's first-launch offer of all lessons is declined.
    if (alertText().startsWith(QStringLiteral("Download / Do you want to download all lessons"))) QVERIFY(answer(2));
  }
  ~Fixture() { network::desktop::setConnectivityProbe(QString()); }

  varnelle::UpdateData* store() const { return app().updateData; }
  QJsonValue entry(int lesson) const {
    return store()->getValue(QStringLiteral("lessonsDownloadingProgress")).toArray().at(lesson - 1);
  }
  bool flag(const char* key) const { return store()->getValue(QString::fromLatin1(key)).toBool(); }

  Lessons* openPicker(const QString& mode = QStringLiteral("Practice"), const QVariantMap& params = {}) {
    store()->setValue(QStringLiteral("FromMenu"), mode);
    composer::Options o;
    o.params = params;
    composer::gotoScene(QStringLiteral("Lessons"), o);
    d.advance(40);
    return picker();
  }
  Lessons* picker() const { return qobject_cast<Lessons*>(composer::getScene(QStringLiteral("Lessons"))); }

  // Scrolls the lesson into view and taps its button.
  void tapLesson(int lesson) {
    Lessons* p = picker();
    QVERIFY(p);
    const double y = p->item(lesson).button->parentItem()->pos().y();
    p->scroll()->scrollToPosition(0, -(y - 0.3 * app().H));
    d.advance(20);
    QVERIFY(d.tap(p->item(lesson).button));
  }

  CustomPopUp* alert() const { return alertOnStage(d); }
  QString alertText() const { return testsupport::alertText(); }
  [[nodiscard]] bool answer(int index) { return answerAlert(d, index); }
  // Taps an absent lesson and says "Yes" to the question.
  void confirmDownload(int lesson) {
    tapLesson(lesson);
    d.advance(300);
    QCOMPARE(alertText(), QStringLiteral("Download / Do you want to download the Lesson %1").arg(lesson));
    QVERIFY(answer(1));
  }
  bool waitIdle(int ms = 20000) {
    return d.waitUntil([] { return network::pendingCount() == 0 && !anyRunning(); }, ms);
  }
  static bool anyRunning() {
    for (int l = 2; l <= words::kLessons; ++l)
      if (downloads::isDownloading(l)) return true;
    return false;
  }
  bool coverShown(int lesson) const { return picker() && isShown(picker()->item(lesson).cover); }
  QString coverText(int lesson) const { return picker()->item(lesson).percentText->text(); }
  double dial(int lesson) const { return picker()->item(lesson).dial->percent(); }
};

// Calls a function before every event that the application delivers.
class EventSampler : public QObject {
 public:
  explicit EventSampler(std::function<void()> fn) : fn_(std::move(fn)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    fn_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fn_;
};

// Records every distinct value of a lesson's entry and what the cover showed, frame by frame.
struct Watch {
  QList<QJsonValue> entries;
  QStringList covers;
  void sample(const Fixture& f, int lesson) {
    const QJsonValue e = f.entry(lesson);
    if (entries.isEmpty() || entries.last() != e) entries << e;
    const QString c = f.coverShown(lesson) ? f.coverText(lesson) : QStringLiteral("-");
    if (covers.isEmpty() || covers.last() != c) covers << c;
  }
};

}  // namespace

class LessonDownloadsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    network::setTransferLimit(30000);
    network::setPaceLimit(512, 30000);
  }
  void cleanupTestCase() { init(); }

  // A single download from the content server: the question, the busy overlay until the
  // first event, percent texts in the store and on the cover, then the lesson in place.
  void singleDownloadFromTheContentServer() {
    Fixture f;
    f.start();
    Lessons* p = f.openPicker();
    QVERIFY(p);
    QCOMPARE(f.dial(2), 0.0);
    QCOMPARE(f.dial(1), 100.0);
    f.confirmDownload(2);
    QVERIFY(app().activityIndicator->isPlaying());
    QCOMPARE(app().activityIndicator->text()->text(), QStringLiteral("Preparing downloading"));
    // Until the first progress report the entry stays -1, yet the lesson counts as pending.
    QCOMPARE(f.entry(2), QJsonValue(-1));
    Watch w;
    bool overlayStopped = false, flagSeen = false;
    QVERIFY(f.d.waitUntil(
        [&] {
          w.sample(f, 2);
          overlayStopped = overlayStopped || !app().activityIndicator->isPlaying();
          flagSeen = flagSeen || f.flag("downloadingInProgress");
          return utils::isLessonPresent(2) && !downloads::isDownloading(2);
        },
        20000));
    QVERIFY(overlayStopped);
    QVERIFY(flagSeen);
    // Percent texts, rising, from the first report to "100"; then -1 again.
    QVERIFY2(w.entries.size() >= 3, qPrintable(QString::number(w.entries.size())));
    QCOMPARE(w.entries.first(), QJsonValue(-1));
    QCOMPARE(w.entries.last(), QJsonValue(-1));
    QCOMPARE(w.entries[w.entries.size() - 2], QJsonValue(QStringLiteral("100")));
    int last = -1;
    for (int i = 1; i < w.entries.size() - 1; ++i) {
      QVERIFY(w.entries[i].isString());
      QVERIFY(w.entries[i].toString().toInt() >= last);
      last = w.entries[i].toString().toInt();
    }
    QVERIFY(w.covers.contains(QStringLiteral("100%")));
    // Done: a full dial, no cover, the flags recomputed, the archive kept.
    QCOMPARE(f.dial(2), 100.0);
    QVERIFY(!f.coverShown(2));
    QVERIFY(!f.flag("downloadingInProgress"));
    QVERIFY(!f.flag("allLessonsDownloaded"));
    QCOMPARE(filesBelow(f.d.documents() + "/lesson2").size(), 500);
    QVERIFY(QFile::exists(f.d.temporary() + "/lesson2.zip"));
    QVERIFY(!QFileInfo::exists(f.d.documents() + "/lesson3"));
    // No staging folder is left behind.
    for (const QString& name : QDir(f.d.documents()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
      QVERIFY2(!name.startsWith('.'), qPrintable(name));
    // A present lesson now opens its chapters.
    f.tapLesson(2);
    f.d.advance(400);
    QCOMPARE(f.d.currentScene(), QStringLiteral("Chapters"));
    QCOMPARE(f.store()->getValue("lesson_id").toInt(), 2);
  }

  // 999 of 1000 bytes is "99", on the cover and in the store; then the server stalls and
  // the download ends as a failure with the entry back at -1.
  void percentIsCutAndAStalledServerFails() {
    Fixture f;
    f.start();
    network::setTransferLimit(400);
    LocalServer slow([](LocalServer::Received& r) {
      LocalServer::send(r, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(999, 'z'), false);
    });
    f.host.pointAt(slow.url(""));
    f.openPicker();
    f.confirmDownload(4);
    QVERIFY(f.d.waitUntil([&] { return f.entry(4) == QJsonValue("99"); }));
    QVERIFY(f.coverShown(4));
    QCOMPARE(f.coverText(4), QStringLiteral("99%"));
    QCOMPARE(f.dial(4), 99.0);
    QVERIFY(f.d.waitUntil([&] { return !downloads::isDownloading(4); }));
    f.d.advance(300);
    QCOMPARE(f.alertText(), kFailedTitle + " / " + kFailedText);
    QCOMPARE(f.entry(4), QJsonValue(-1));
    QVERIFY(!f.coverShown(4));
    QCOMPARE(f.dial(4), 0.0);
    QVERIFY(!f.flag("downloadingInProgress"));
    QVERIFY(!utils::isLessonPresent(4));
  }

  // Without a total size the reports change nothing: the entry stays -1 and no cover
  // shows until the lesson is in place.
  void noTotalSize() {
    Fixture f;
    f.start();
    ArchiveServer server;
    server.set(2, Fault::NoLength);
    f.host.pointAt(server.host());
    f.openPicker();
    f.confirmDownload(2);
    Watch w;
    QVERIFY(f.d.waitUntil(
        [&] {
          w.sample(f, 2);
          return !downloads::isDownloading(2);
        },
        20000));
    QCOMPARE(w.entries, QList<QJsonValue>{QJsonValue(-1)});
    QCOMPARE(w.covers, QStringList{"-"});
    QVERIFY(utils::isLessonPresent(2));
    QCOMPARE(f.dial(2), 100.0);
  }

  // Every way a transfer or its archive can be bad ends in the alert of its kind, the
  // entry back at -1, the lesson absent and nothing written outside the documents'
  // own files: no lesson folder, no staging folder, nothing beside the documents.
  void badTransfersAndArchives_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("alert");
    const QString extraction = QStringLiteral("Error / There is some error in extracting Zip file for lesson 2");
    const QString failed = kFailedTitle + " / " + kFailedText;
    const int first = words::firstWord(2), last = words::lastWord(2);
    auto lessonWith = [&](const QList<ZipEntry>& extra) {
      QList<ZipEntry> e = lessonEntries(first, last, 2);
      e << extra;
      return makeZip(e);
    };
    // A server that answered, but not with an archive, fails as an extraction does.
    QTest::newRow("404") << int(Fault::NotFound) << QByteArray() << extraction;
    QTest::newRow("500 HTML page") << int(Fault::ErrorPage) << QByteArray() << extraction;
    QTest::newRow("truncated archive") << int(Fault::Truncated) << QByteArray() << failed;
    QTest::newRow("stalled server") << int(Fault::Stalled) << QByteArray() << failed;
    QTest::newRow("closed before anything") << int(Fault::Closed) << QByteArray() << failed;
    QTest::newRow("a byte now and then") << int(Fault::Trickle) << QByteArray() << failed;
    // A picture that unpacks past its limit (compressed, some kilobytes).
    QTest::newRow("huge entry") << int(Fault::Body)
                                << lessonWith({{"lesson2/251.png", QByteArray(downloads::kEntryLimit + 1, '\0')}})
                                << extraction;
    QTest::newRow("200 with an HTML page") << int(Fault::Body) << QByteArray("<html>maintenance</html>") << extraction;
    QTest::newRow("entry with ../") << int(Fault::Body) << lessonWith({{"lesson2/../../escaped.png", "x"}})
                                    << extraction;
    QTest::newRow("absolute entry") << int(Fault::Body) << lessonWith({{"/tmp/varnelle-escaped.png", "x"}})
                                    << extraction;
    QTest::newRow("symbolic link") << int(Fault::Body) << lessonWith({{"lesson2/9999.png", "/etc/passwd", true}})
                                   << extraction;
    QTest::newRow("another lesson's folder")
        << int(Fault::Body) << lessonWith({{"lesson3/501.png", "x"}}) << extraction;
    QTest::newRow("a file beside the lessons") << int(Fault::Body) << lessonWith({{"data.json", "{}"}}) << extraction;
    QTest::newRow("other kind of file") << int(Fault::Body) << lessonWith({{"lesson2/run.sh", "x"}}) << extraction;
    QTest::newRow("nested folder") << int(Fault::Body) << lessonWith({{"lesson2/sub/251.png", "x"}}) << extraction;
    QTest::newRow("words missing") << int(Fault::Body) << makeZip(lessonEntries(first, last - 1, 2)) << extraction;
  }
  void badTransfersAndArchives() {
    QFETCH(int, fault);
    QFETCH(QByteArray, body);
    QFETCH(QString, alert);
    Fixture f;
    f.start();
    network::setTransferLimit(400);
    network::setPaceLimit(200, 600);
    ArchiveServer server;
    server.set(2, Fault(fault), body);
    f.host.pointAt(server.host());
    const QStringList before = filesBelow(f.d.documents());
    f.openPicker();
    f.confirmDownload(2);
    QVERIFY(f.d.waitUntil([&] { return !downloads::isDownloading(2); }));
    f.d.advance(300);
    QCOMPARE(f.alertText(), alert);
    QCOMPARE(f.entry(2), QJsonValue(-1));
    QVERIFY(!utils::isLessonPresent(2));
    QVERIFY(!f.coverShown(2));
    QCOMPARE(f.dial(2), 0.0);
    QVERIFY(!f.flag("downloadingInProgress"));
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(!QFileInfo::exists(f.d.documents() + "/../escaped.png"));
    QVERIFY(!QFileInfo::exists("/tmp/varnelle-escaped.png"));
    // The settings file is the one thing the download writes in the documents folder.
    QStringList after = filesBelow(f.d.documents());
    QCOMPARE(after, before);
    // One alert only, and the next try is offered again.
    QVERIFY(f.answer(1));
    QVERIFY(!f.alert());
    f.tapLesson(2);
    f.d.advance(300);
    QCOMPARE(f.alertText(), QStringLiteral("Download / Do you want to download the Lesson 2"));
  }

  // A lesson that failed to extract keeps nothing of the new archive, and an older,
  // complete copy of it stays as it was.
  void aFailedExtractionLeavesTheOldLessonAlone() {
    Fixture f;
    ArchiveServer server;
    QList<ZipEntry> e = lessonEntries(words::firstWord(3), words::lastWord(3), 3);
    e << ZipEntry{"lesson3/../../x.png", "x"};
    server.set(3, Fault::Body, makeZip(e));
    f.start();
    f.host.pointAt(server.host());
    testsupport::makeLessonPresent(f.d.documents(), 3);
    QVERIFY(utils::isLessonPresent(3));
    // The lesson is present, so only download-all could fetch it; fetch it directly.
    QVERIFY(downloads::downloadLesson(3));
    QVERIFY(f.d.waitUntil([&] { return !downloads::isDownloading(3); }));
    QCOMPARE(filesBelow(f.d.documents() + "/lesson3"), (QStringList{"750.mp3", "750.png"}));
  }

  // The checks of a tap on an absent lesson, in their order, each with its alert.
  void tapChecks_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("alert");
    QTest::newRow("entry queued") << "queued"
                                  << "Download / Downloading of Lesson 6 is in Progress, Please wait.";
    QTest::newRow("entry at a percent") << "percent"
                                        << "Download / Downloading of Lesson 6 is in Progress, Please wait.";
    QTest::newRow("no connectivity") << "offline"
                                     << "Oops! / Please check your internet connectivity as it seems to be down";
    QTest::newRow("content server down") << "serverDown"
                                         << "Oops! / The server is temporarily down, Please contact the vender.";
    QTest::newRow("pending beats offline") << "queuedOffline"
                                           << "Download / Downloading of Lesson 6 is in Progress, Please wait.";
  }
  void tapChecks() {
    QFETCH(QString, setUp);
    QFETCH(QString, alert);
    Fixture f;
    f.start();
    f.openPicker();
    if (setUp.startsWith("queued")) f.store()->setLessonsDownloadingProgress(6, 0);
    if (setUp == "percent") f.store()->setLessonsDownloadingProgress(6, QStringLiteral("42"));
    if (setUp == "offline" || setUp == "queuedOffline")
      network::desktop::setConnectivityProbe(QStringLiteral("127.0.0.1:%1").arg(LocalServer::closedPort()));
    if (setUp == "serverDown") f.host.pointAt(QStringLiteral("http://127.0.0.1:%1").arg(LocalServer::closedPort()));
    f.tapLesson(6);
    f.d.advance(300);
    QCOMPARE(f.alertText(), alert);
    QVERIFY(f.answer(1));
    QVERIFY(!downloads::isDownloading(6));
    QCOMPARE(network::pendingCount(), 0);
    QCOMPARE(f.d.currentScene(), QStringLiteral("Lessons"));
  }

  // "No" starts nothing; lesson 1 opens its chapters without any question.
  void noAndLessonOne() {
    Fixture f;
    f.start();
    f.openPicker();
    f.tapLesson(5);
    f.d.advance(300);
    QVERIFY(f.answer(2));
    QVERIFY(!downloads::isDownloading(5));
    QVERIFY(!app().activityIndicator->isPlaying());
    QCOMPARE(network::pendingCount(), 0);
    f.tapLesson(1);
    f.d.advance(400);
    QVERIFY(!f.alert());
    QCOMPARE(f.d.currentScene(), QStringLiteral("Chapters"));
    QCOMPARE(f.store()->getValue("lesson_id").toInt(), 1);
  }

  // A lesson is never fetched twice: not by a second tap before its first progress
  // report, and not by download-all, which leaves it to its own download.
  void oneDownloadPerLesson() {
    Fixture f;
    f.start();
    ArchiveServer server;
    server.set(2, Fault::Waiting);
    f.host.pointAt(server.host());
    for (int l = 4; l <= words::kLessons; ++l) testsupport::makeLessonPresent(f.d.documents(), l);
    f.openPicker();
    f.confirmDownload(2);
    QVERIFY(downloads::isDownloading(2));
    QVERIFY(f.d.waitUntil([&] { return server.holding(2) && !app().activityIndicator->isPlaying(); }));
    // The second tap comes before any byte: the entry is still -1.
    QCOMPARE(f.entry(2), QJsonValue(-1));
    f.tapLesson(2);
    f.d.advance(300);
    QCOMPARE(f.alertText(), QStringLiteral("Download / Downloading of Lesson 2 is in Progress, Please wait."));
    QVERIFY(f.answer(1));
    QVERIFY(!downloads::downloadLesson(2));
    // Download-all queues lesson 3 only.
    downloads::DownloadAllLessons();
    QCOMPARE(app().downTable, QList<int>{3});
    QCOMPARE(f.entry(3), QJsonValue(0));
    QVERIFY(f.d.waitUntil([&] { return server.holding(2) && utils::isLessonPresent(3); }, 20000));
    server.release(2);
    QVERIFY(f.waitIdle());
    QCOMPARE(server.requested.count(2), 1);
    QCOMPARE(server.requested.count(3), 1);
    QVERIFY(utils::isLessonPresent(2));
    QVERIFY(f.flag("allLessonsDownloaded"));
    QVERIFY(!f.flag("allDownloadInProgress"));
    QVERIFY(!f.flag("downloadingInProgress"));
  }

  // Two single downloads side by side, both past their first report; when one fails the
  // other's entry keeps downloadingInProgress true, and its own end clears it.
  void twoSideBySideOneFailing() {
    Fixture f;
    f.start();
    ArchiveServer server;
    server.set(2, Fault::Held);
    server.set(3, Fault::Held);
    f.host.pointAt(server.host());
    f.openPicker();
    f.confirmDownload(2);
    // The busy overlay takes every touch until the download's first event.
    QVERIFY(f.d.waitUntil([] { return !app().activityIndicator->isPlaying(); }));
    f.confirmDownload(3);
    QVERIFY(f.d.waitUntil(
        [&] { return server.holding(2) && server.holding(3) && f.entry(2).isString() && f.entry(3).isString(); }));
    QVERIFY(f.coverShown(2) && f.coverShown(3));
    f.picker()->scroll()->scrollToPosition(0, 0);
    f.d.advance(20);
    QVERIFY(f.d.screenshot(AppDriver::shotPath("lessons-two-downloads")));
    server.cut(3);
    QVERIFY(f.d.waitUntil([&] { return !downloads::isDownloading(3); }));
    f.d.advance(300);
    QCOMPARE(f.alertText(), kFailedTitle + " / " + kFailedText);
    QCOMPARE(f.entry(3), QJsonValue(-1));
    QVERIFY(!f.coverShown(3));
    QVERIFY(f.entry(2).isString());
    QVERIFY(f.coverShown(2));
    QVERIFY(f.flag("downloadingInProgress"));
    QVERIFY(f.answer(1));
    server.release(2);
    QVERIFY(f.waitIdle());
    QVERIFY(utils::isLessonPresent(2));
    QVERIFY(!utils::isLessonPresent(3));
    QVERIFY(!f.flag("downloadingInProgress"));
  }

  // Download-all with the queue 5, 7, 9, 12 whose lesson 7 fails: 5 stays, 7, 9 and 12
  // go back to -1, both flags false, one alert, and 9 is never fetched.
  void downloadAllWithAFailureInTheMiddle() {
    Fixture f;
    f.start();
    for (int l = 2; l <= words::kLessons; ++l)
      if (l != 5 && l != 7 && l != 9 && l != 12) testsupport::makeLessonPresent(f.d.documents(), l);
    ArchiveServer server;
    server.set(7, Fault::Truncated);
    f.host.pointAt(server.host());
    f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
    // The enter step: the overlay, the queue at 0 on the covers and in the store.
    f.d.advance(30);
    QCOMPARE(app().downTable, (QList<int>{5, 7, 9, 12}));
    QVERIFY(f.flag("allDownloadInProgress"));
    for (int l : {7, 9, 12}) {
      QCOMPARE(f.entry(l), QJsonValue(0));
      QVERIFY(f.coverShown(l));
      QCOMPARE(f.coverText(l), QStringLiteral("0%"));
    }
    QVERIFY(f.waitIdle());
    f.d.advance(300);
    QVERIFY(utils::isLessonPresent(5));
    for (int l : {7, 9, 12}) {
      QCOMPARE(f.entry(l), QJsonValue(-1));
      QVERIFY(!f.coverShown(l));
      QVERIFY(!utils::isLessonPresent(l));
    }
    QVERIFY(!f.flag("allDownloadInProgress"));
    QVERIFY(!f.flag("downloadingInProgress"));
    QVERIFY(!f.flag("allLessonsDownloaded"));
    QCOMPARE(server.requested, (QList<int>{5, 7}));
    QCOMPARE(f.alertText(), kFailedTitle + " / " + kFailedText);
    QVERIFY(f.answer(1));
    QVERIFY(!f.alert());
    QVERIFY(!app().activityIndicator->isPlaying());
  }

  // Download-all to its end against the content server: the last lesson sets
  // allLessonsDownloaded from the files, both other flags end false.
  void downloadAllToTheEnd() {
    Fixture f;
    f.start();
    for (int l = 2; l <= 28; ++l) testsupport::makeLessonPresent(f.d.documents(), l);
    f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
    f.d.advance(30);
    QCOMPARE(app().downTable, (QList<int>{29, 30}));
    QVERIFY(f.waitIdle(40000));
    QVERIFY(utils::isLessonPresent(29));
    QVERIFY(utils::isLessonPresent(30));
    QVERIFY(f.flag("allLessonsDownloaded"));
    QVERIFY(!f.flag("allDownloadInProgress"));
    QVERIFY(!f.flag("downloadingInProgress"));
    QCOMPARE(f.dial(29), 100.0);
    QCOMPARE(f.dial(30), 100.0);
    QVERIFY(!f.coverShown(30));
    QVERIFY(!f.alert());
  }

  // All 29 lessons from the content server: every change of the settings box reaches the
  // file. The box's values are sampled between any two events the app handles, so each
  // change in them is seen, apart from the few that one handler makes together; each
  // progress report is saved as well, so the saves are at least the changes.
  void downloadAllSavesEveryChange() {
    Fixture f;
    f.start();
    QList<QJsonObject> states;
    EventSampler sampler([&] {
      const QJsonObject now = f.store()->box().values();
      if (states.isEmpty() || states.last() != now) states << now;
    });
    const int writes = boxWritesDuring(f.d.documents(), [&] {
      qApp->installEventFilter(&sampler);
      f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
      QVERIFY(f.d.waitUntil(
          [&] { return network::pendingCount() == 0 && !Fixture::anyRunning() && !f.flag("allDownloadInProgress"); },
          120000));
      f.d.advance(100);
      qApp->removeEventFilter(&sampler);
    });
    for (int l = 2; l <= words::kLessons; ++l) QVERIFY(utils::isLessonPresent(l));
    QVERIFY(f.flag("allLessonsDownloaded"));
    const int changes = int(states.size()) - 1;
    qInfo("%d box writes, %d changes seen", writes, changes);
    QVERIFY(changes > 29);
    QVERIFY2(writes >= changes, qPrintable(QStringLiteral("%1 writes for %2 changes").arg(writes).arg(changes)));
  }

  // With nothing to fetch the busy overlay stops at once and nothing is queued.
  void downloadAllWithNothingMissing() {
    Fixture f;
    f.start();
    for (int l = 2; l <= words::kLessons; ++l) testsupport::makeLessonPresent(f.d.documents(), l);
    f.store()->setValue("allLessonsDownloaded", false);
    f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
    f.d.advance(30);
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(!f.flag("allDownloadInProgress"));
    QVERIFY(f.flag("allLessonsDownloaded"));
    QCOMPARE(network::pendingCount(), 0);
  }

  // Leaving the picker during download-all and coming back: the running lesson and those
  // behind it at 0 until the next report; coming back in "Results" mode shows rings only.
  // The display steps never touch a picker that was left.
  void leavingAndComingBack() {
    Fixture f;
    f.start();
    for (int l = 2; l <= words::kLessons; ++l)
      if (l != 5 && l != 6 && l != 8) testsupport::makeLessonPresent(f.d.documents(), l);
    ArchiveServer server;
    server.set(6, Fault::Held);
    f.host.pointAt(server.host());
    f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
    QVERIFY(f.d.waitUntil([&] { return server.holding(6) && f.entry(6).isString(); }, 20000));
    QVERIFY(utils::isLessonPresent(5));
    QPointer<Lessons> old = f.picker();
    utils::gotoMenu();
    f.d.advance(400);
    QVERIFY(!old);
    QCOMPARE(f.d.currentScene(), QStringLiteral("MainMenu"));
    // Back in "Results" mode: rings, no dials, no covers.
    Lessons* results = f.openPicker(QStringLiteral("Results"));
    f.d.advance(300);
    QVERIFY(results->item(6).ring);
    QVERIFY(!results->item(6).dial);
    QVERIFY(!results->item(6).cover);
    utils::gotoMenu();
    f.d.advance(400);
    // Back in "Practice" mode: 6 and 8 at 0, 5 full.
    f.openPicker();
    f.d.advance(300);
    QVERIFY(f.coverShown(6));
    QCOMPARE(f.coverText(6), QStringLiteral("0%"));
    QVERIFY(f.coverShown(8));
    QCOMPARE(f.coverText(8), QStringLiteral("0%"));
    QVERIFY(!f.coverShown(5));
    QCOMPARE(f.dial(5), 100.0);
    // A tap on a queued lesson only says it is in progress.
    f.tapLesson(8);
    f.d.advance(300);
    QCOMPARE(f.alertText(), QStringLiteral("Download / Downloading of Lesson 8 is in Progress, Please wait."));
    QVERIFY(f.answer(1));
    server.release(6);
    QVERIFY(f.waitIdle());
    QVERIFY(utils::isLessonPresent(6));
    QVERIFY(utils::isLessonPresent(8));
    QCOMPARE(server.requested, (QList<int>{5, 6, 8}));
    QVERIFY(f.flag("allLessonsDownloaded"));
    QVERIFY(!f.coverShown(6));
    QVERIFY(!f.coverShown(8));
  }

  // A queued lesson that starts while another screen's busy overlay plays leaves that
  // overlay alone: a download stops only the overlay that announced it.
  void aQueuedStartLeavesAnotherOverlay() {
    Fixture f;
    f.start();
    for (int l = 2; l <= words::kLessons; ++l)
      if (l != 5 && l != 6) testsupport::makeLessonPresent(f.d.documents(), l);
    ArchiveServer server;
    server.set(5, Fault::Held);
    f.host.pointAt(server.host());
    f.openPicker(QStringLiteral("Practice"), {{QStringLiteral("downloadAll"), true}});
    QVERIFY(f.d.waitUntil([&] { return server.holding(5); }, 20000));
    utils::gotoMenu();
    f.d.advance(400);
    app().activityIndicator->play(true, QStringLiteral("Submitting score"));
    server.release(5);
    QVERIFY(f.waitIdle());
    QVERIFY(utils::isLessonPresent(6));
    QCOMPARE(server.requested, (QList<int>{5, 6}));
    QVERIFY(app().activityIndicator->isPlaying());
    QCOMPARE(app().activityIndicator->text()->text(), QStringLiteral("Submitting score"));
    app().activityIndicator->stop();
  }

  // During a single download the cover comes back with the next progress report after
  // the picker was left and built again.
  void singleDownloadShowsAgainWithTheNextReport() {
    Fixture f;
    f.start();
    ArchiveServer server;
    server.set(2, Fault::Held);
    f.host.pointAt(server.host());
    f.openPicker();
    f.confirmDownload(2);
    QVERIFY(f.d.waitUntil([&] { return server.holding(2) && f.entry(2).isString(); }));
    utils::gotoMenu();
    f.d.advance(400);
    f.openPicker();
    f.d.advance(300);
    QVERIFY(!f.coverShown(2));
    Watch w;
    server.release(2);
    QVERIFY(f.d.waitUntil([&] {
      w.sample(f, 2);
      return !downloads::isDownloading(2);
    }));
    QVERIFY(w.covers.size() >= 2);
    QVERIFY(w.covers.contains(QStringLiteral("100%")));
    QVERIFY(utils::isLessonPresent(2));
    QCOMPARE(f.dial(2), 100.0);
  }

  // The cover's text follows the value; only the number 100 hides it, the stored text
  // "100" of a progress report keeps it at 100.
  void setPercentofLesson_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("dial");
    QTest::newRow("queued") << QJsonValue(0) << true << "0%" << 0.0;
    QTest::newRow("text 37") << QJsonValue("37") << true << "37%" << 37.0;
    QTest::newRow("text 100") << QJsonValue("100") << true << "100%" << 100.0;
    QTest::newRow("number 100") << QJsonValue(100) << false << "100%" << 100.0;
  }
  void setPercentofLesson() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, cover);
    QFETCH(QString, text);
    QFETCH(double, dial);
    Fixture f;
    f.start();
    Lessons* p = f.openPicker();
    p->setPercentofLesson(9, value);
    QCOMPARE(isShown(p->item(9).cover), cover);
    QCOMPARE(p->item(9).percentText->text(), text);
    QCOMPARE(p->item(9).dial->percent(), dial);
  }

  // The strict entry filter of a lesson's archive.
  void entryFilter_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("folder") << 7 << "lesson7/" << true;
    QTest::newRow("picture") << 7 << "lesson7/1501.png" << true;
    QTest::newRow("sound") << 7 << "lesson7/1750.mp3" << true;
    QTest::newRow("other lesson") << 7 << "lesson17/1501.png" << false;
    QTest::newRow("prefix lesson") << 1 << "lesson12/1.png" << false;
    QTest::newRow("no folder") << 7 << "1501.png" << false;
    QTest::newRow("folder without slash") << 7 << "lesson7" << false;
    QTest::newRow("sub folder") << 7 << "lesson7/a/1501.png" << false;
    QTest::newRow("not digits") << 7 << "lesson7/a1.png" << false;
    QTest::newRow("empty stem") << 7 << "lesson7/.png" << false;
    QTest::newRow("other extension") << 7 << "lesson7/1501.PNG" << false;
    QTest::newRow("double extension") << 7 << "lesson7/1501.png.sh" << false;
    QTest::newRow("dot dot") << 7 << "lesson7/../1501.png" << false;
    QTest::newRow("absolute") << 7 << "/lesson7/1501.png" << false;
    QTest::newRow("new line") << 7 << "lesson7/1501.png\n" << false;
  }
  void entryFilter() {
    QFETCH(int, lesson);
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QCOMPARE(downloads::isLessonEntry(lesson, name), ok);
  }
};

QTEST_MAIN(LessonDownloadsTest)
#include "test_lessonDownloads.moc"
