// The shared data routines: lesson presence, age texts, random tables, texts and numbers,
// file copies, the offline handler and the player keys.
#include <QtTest>

#include <QJsonArray>

#include <cstdlib>
#include <ctime>

#include "app.h"
#include "support/driver.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace varnelle;
using platform::Folder;

namespace {

// A fixed noon in UTC from which the cases count their seconds, so that no result depends on when
// the test runs.
const QDateTime kNow(QDate(2024, 3, 31), QTime(12, 0, 0), QTimeZone::utc());

// Puts the picture and, unless told not to, the sound of word n into the lesson's folder.
void putWord(const QString& docs, int lesson, int n, bool sound = true) {
  // mkpath also succeeds when the folder is there already, so one lesson may be given several
  // words.
  QDir().mkpath(docs + QStringLiteral("/lesson%1").arg(lesson));
  // Opening for writing is enough to create the file, and the unnamed QFile closes it again at
  // once. The files stay empty: word 4450 of lesson 18 gives lesson18/4450.png and
  // lesson18/4450.mp3 of no bytes.
  QFile(docs + QStringLiteral("/lesson%1/%2.png").arg(lesson).arg(n)).open(QIODevice::WriteOnly);
  if (sound) QFile(docs + QStringLiteral("/lesson%1/%2.mp3").arg(lesson).arg(n)).open(QIODevice::WriteOnly);
}

QString iso(const QDateTime& t) { return t.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ"); }

}  // namespace

class UtilsDataTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this after every data row as well as every plain case, even a failed one, so a
  // fixed clock or a scripted generator does not reach the next case.
  void cleanup() {
    utils::setClock({});
    utils::setRandomSource({});
  }

  // --- lessons ----------------------------------------------------------------------

  void lessonPresence_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("word");  // the word whose files are put in place; 0: none
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("present");
    QTest::newRow("lesson 1 always") << 1 << 0 << false << true;
    // The word is the last of its lesson: 17 lessons of 250 words end at 4250, and from lesson 18
    // on each adds 200, so 18 ends at 4450 and 30 at 4450 + 12 * 200 = 6850.
    QTest::newRow("17 complete") << 17 << 4250 << true << true;
    QTest::newRow("18 complete") << 18 << 4450 << true << true;
    QTest::newRow("18 without its sound") << 18 << 4450 << false << false;
    // Word 4449 has both files, but it is the last word but one, and only the last one makes the
    // lesson count as present.
    QTest::newRow("18 with the wrong word") << 18 << 4449 << true << false;
    QTest::newRow("30 complete") << 30 << 6850 << true << true;
    QTest::newRow("30 missing") << 30 << 0 << false << false;
  }
  void lessonPresence() {
    QFETCH(int, lesson);
    QFETCH(int, word);
    QFETCH(bool, sound);
    QFETCH(bool, present);
    AppDriver d;
    d.start();
    if (word) putWord(d.documents(), lesson, word, sound);
    QCOMPARE(utils::isLessonPresent(lesson), present);
  }

  void allLessonsAndTheDownloadList() {
    AppDriver d;
    d.start();
    // Leaves out one lesson in the middle and the last one, so that a loop ending too early would
    // be noticed. Lesson 1 needs no files.
    for (int lesson = 2; lesson <= 30; ++lesson)
      if (lesson != 5 && lesson != 30) putWord(d.documents(), lesson, words::lastWord(lesson));
    QVERIFY(!utils::isAllLessonsDownloaded());
    // The setting is read after the check has run and must hold the same answer; the second round
    // below expects it to turn to true.
    QCOMPARE(d.setting("allLessonsDownloaded"), QJsonValue(false));
    QCOMPARE(utils::getLessonTableToDownload(), (QList<int>{5, 30}));
    putWord(d.documents(), 5, words::lastWord(5));
    putWord(d.documents(), 30, words::lastWord(30));
    QVERIFY(utils::isAllLessonsDownloaded());
    QCOMPARE(d.setting("allLessonsDownloaded"), QJsonValue(true));
    QVERIFY(utils::getLessonTableToDownload().isEmpty());
  }

  void chapterPresenceAlert() {
    AppDriver d;
    d.start();
    d.advance(100);
    const QString message = "Chapter 171 is not downloaded, Please download it first to play quiz.";
    // A lesson has ten chapters: chapter 10 is the last of lesson 1, and 171 = 17 * 10 + 1 is the
    // first of lesson 18, for which no files were put in place.
    QVERIFY(utils::isChapterPresentAlert(10));  // lesson 1
    // An alert gets the same time to appear here as in the second half; without it the check that
    // there is none would prove little.
    d.advance(500);
    QVERIFY(!d.findText(message));
    QVERIFY(!utils::isChapterPresentAlert(171));  // lesson 18
    d.advance(500);
    QVERIFY(d.findText("Varnelle"));
    QVERIFY(d.findText(message));
  }

  // --- time -------------------------------------------------------------------------

  void ageTexts_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    // Ages are cut down to whole units of the largest one that fits: 49 hours are 2 days and 1
    // hour, so "2 days ago"; 90 minutes are "1 hour ago", and 5 minutes 59 seconds are still 5
    // minutes.
    QTest::newRow("49 hours") << qint64(49 * 3600) << "2 days ago";
    QTest::newRow("25 hours") << qint64(25 * 3600) << "1 day ago";
    QTest::newRow("2 hours") << qint64(2 * 3600) << "2 hours ago";
    QTest::newRow("90 minutes") << qint64(90 * 60) << "1 hour ago";
    QTest::newRow("5 minutes") << qint64(5 * 60 + 59) << "5 minutes ago";
    QTest::newRow("61 seconds") << qint64(61) << "1 minute ago";
    QTest::newRow("59 seconds") << qint64(59) << "Just now";
    // A negative age puts the time stamp an hour after the clock, as a device with a slow clock
    // would see it.
    QTest::newRow("in the future") << qint64(-3600) << "Just now";
  }
  void ageTexts() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    utils::setClock([] { return kNow; });
    QCOMPARE(utils::getDaysFormat(iso(kNow.addSecs(-secondsAgo))), text);
  }

  void timeStampsAreUtc() {
    // Across the night the clocks of Central Europe go forward: three hours are three hours.
    const QByteArray savedTz = qgetenv("TZ");
    // Read as Berlin time, the two stamps below would be only two hours apart, because the hour
    // from 2:00 to 3:00 is skipped that night.
    qputenv("TZ", "Europe/Berlin");
    // The C library takes over a changed TZ only when told to, hence the call here and again after
    // the restoring.
    tzset();
    const auto before = utils::makeTimeStamp("2024-03-31T00:30:00.000Z");
    const auto after = utils::makeTimeStamp("2024-03-31T03:30:00.000Z");
    // The old zone is put back before the first check, since a failing check leaves the method at
    // once and would leave Berlin set for the later cases. A null value means that TZ was not set
    // at all.
    if (savedTz.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", savedTz);
    tzset();
    QVERIFY(before && after);
    QCOMPARE(*after - *before, qint64(3 * 3600));
    // Stamps are seconds since the start of 1970, so one day later is 24 * 3600 = 86400.
    QCOMPARE(*utils::makeTimeStamp("1970-01-02T00:00:00Z"), qint64(86400));
    // Fractions of a second are dropped, not rounded: .999 gives the same stamp as the full
    // second.
    QCOMPARE(utils::makeTimeStamp("2024-01-01T10:00:00.999Z"), utils::makeTimeStamp("2024-01-01T10:00:00Z"));
    // An offset is taken off: 15:00 at +05:00 is 10:00 UTC.
    QCOMPARE(utils::makeTimeStamp("2024-01-01T15:00:00+05:00"), utils::makeTimeStamp("2024-01-01T10:00:00Z"));
    QVERIFY(!utils::makeTimeStamp("yesterday"));
    QVERIFY(!utils::makeTimeStamp("2024-13-01T10:00:00Z"));
    // A time that cannot be read gives an empty text, not "Just now".
    QCOMPARE(utils::getDaysFormat("not a time"), QString());
  }

  // --- random tables ----------------------------------------------------------------

  void tenPositionsOfAChapter_data() {
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("highest");
    QTest::newRow("chapter 1") << 1 << 25;
    QTest::newRow("chapter 170") << 170 << 25;
    // Up to chapter 170 a chapter has 25 words, a tenth of a lesson's 250; from 171 on it has 20,
    // a tenth of 200.
    QTest::newRow("chapter 171") << 171 << 20;
    QTest::newRow("chapter 300") << 300 << 20;
  }
  void tenPositionsOfAChapter() {
    QFETCH(int, chapter);
    QFETCH(int, highest);
    QSet<int> seenAnywhere;
    for (int second = 0; second < 40; ++second) {
      // Each round moves the clock by one second and so gets another seed. Forty draws of ten make
      // 400 picks for at most 25 positions, enough for each to turn up, and the fixed seconds keep
      // the outcome the same from run to run.
      utils::setClock([second] { return kNow.addSecs(second); });
      const QList<int> positions = utils::generateRandomTableofTenValues(chapter);
      QCOMPARE(positions.size(), 10);
      QCOMPARE(QSet<int>(positions.begin(), positions.end()).size(), 10);
      for (int p : positions) {
        QVERIFY(p >= 1 && p <= highest);
        seenAnywhere << p;
      }
    }
    QCOMPARE(seenAnywhere.size(), highest);  // every position can come up
  }

  void drawsRepeatWithinOneSecond() {
    utils::setClock([] { return kNow.addMSecs(100); });
    const QList<int> first = utils::generateRandomTableofTenValues(42);
    // 100 and 900 milliseconds lie in the same second and the seed counts whole seconds, so the
    // draw is the same; one second later it must differ.
    utils::setClock([] { return kNow.addMSecs(900); });
    QCOMPARE(utils::generateRandomTableofTenValues(42), first);
    utils::setClock([] { return kNow.addSecs(1); });
    QVERIFY(utils::generateRandomTableofTenValues(42) != first);
  }

  void drawsTakeTheCandidatePicked() {
    // A generator that always picks the first candidate left gives them in order, and one
    // that always picks the last gives them backwards: each pick is taken out.
    QList<quint32> seeds;
    utils::setClock([] { return kNow; });
    // The source is a pair: the first function receives the seed, the second gets the number of
    // candidates left and returns an index below it.
    utils::setRandomSource({[&](quint32 s) { seeds << s; }, [](int) { return 0; }});
    QCOMPARE(utils::generateRandomTableofTenValues(171), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    utils::setRandomSource({[&](quint32 s) { seeds << s; }, [](int count) { return count - 1; }});
    // With 20 candidates left, index 19 picks 20; then 19 are left and index 18 picks 19, and so
    // on down to 11.
    QCOMPARE(utils::generateRandomTableofTenValues(171), (QList<int>{20, 19, 18, 17, 16, 15, 14, 13, 12, 11}));
    // Two draws give two seeds: the generator is seeded once per draw, not once per pick.
    QCOMPARE(seeds, (QList<quint32>{quint32(kNow.toSecsSinceEpoch()), quint32(kNow.toSecsSinceEpoch())}));
  }

  void chapterListIsStored() {
    AppDriver d;
    d.start();
    utils::generateRandomTableofChapterList();
    const QJsonArray table = d.setting("chapterTable").toArray();
    QCOMPARE(table.size(), 300);
    QSet<int> all;
    // toInt gives 0 for an entry that is no number, so the check against 0 below also catches such
    // entries.
    for (const QJsonValue& v : table) all << v.toInt();
    QCOMPARE(all.size(), 300);
    QVERIFY(all.contains(1) && all.contains(300) && !all.contains(0));
  }

  // --- texts and numbers ------------------------------------------------------------

  void trimText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");
    // The three dots count towards the limit: 17 letters and "..." make 20. With a limit of 8,
    // five letters are left.
    QTest::newRow("25 bytes") << "abcdefghijklmnopqrstuvwxy" << 20 << "abcdefghijklmnopq...";
    QTest::newRow("exactly 20") << "abcdefghijklmnopqrst" << 20 << "abcdefghijklmnopqrst";
    QTest::newRow("short") << "Ali" << 20 << "Ali";
    // Urdu letters take two bytes: 17 bytes end inside "خ", which is left out whole.
    QTest::newRow("Urdu") << QString::fromUtf8("محمد علی خان صاحب") << 20 << QString::fromUtf8("محمد علی ...");
    QTest::newRow("other length") << "abcdefghij" << 8 << "abcde...";
  }
  void trimText() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, expected);
    const QString got = utils::trimText(text, max);
    QCOMPARE(got, expected);
    // The limit counts UTF-8 bytes, not characters. The Urdu row keeps 16 bytes, as the next
    // letter would need bytes 17 and 18, and ends at 19 with its dots.
    QVERIFY(got.toUtf8().size() <= max);
    QVERIFY(!got.contains(QChar::ReplacementCharacter));
  }

  void blanks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<bool>("inside");
    // True for a blank in any place, also for one between letters, as the row "a b" shows.
    QTest::addColumn<bool>("anywhere");
    QTest::newRow("no text") << QString() << "" << false << false;
    QTest::newRow("blanks only") << "   "
                                 << "" << false << true;
    QTest::newRow("blanks at the ends") << "  ali  "
                                        << "ali" << false << true;
    QTest::newRow("a blank inside") << "a b"
                                    << "a b" << true << true;
    QTest::newRow("a tab inside") << "a\tb"
                                  << "a\tb" << true << true;
    QTest::newRow("none") << "ali"
                          << "ali" << false << false;
  }
  void blanks() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QFETCH(bool, inside);
    QFETCH(bool, anywhere);
    QCOMPARE(utils::trimString(text), trimmed);
    QCOMPARE(utils::isSpaceInStr(text), inside);
    QCOMPARE(utils::isSpaceOnStartOrEnd(text), anywhere);
  }

  void convertNumber_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("999") << 999.0 << "999";
    QTest::newRow("1000") << 1000.0 << "1k";
    // Thousands are cut to one decimal, never rounded up: 1050 gives 1.0k and 9999 gives 9.9k.
    // Only an exact multiple such as 1000 or 100000 goes without the decimal.
    QTest::newRow("1050") << 1050.0 << "1.0k";
    QTest::newRow("1234") << 1234.0 << "1.2k";
    QTest::newRow("9500") << 9500.0 << "9.5k";
    QTest::newRow("9999") << 9999.0 << "9.9k";
    QTest::newRow("12345") << 12345.0 << "12.3k";
    QTest::newRow("100000") << 100000.0 << "100k";
    QTest::newRow("-99") << -99.0 << "-99";
  }
  void convertNumber() {
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(utils::convertNumber(number), text);
  }

  // --- files ------------------------------------------------------------------------

  void copyFile() {
    AppDriver d;
    d.start();
    QFile src(d.documents() + "/avatar.png");
    QVERIFY(src.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes; without it the array would end before
    // the first of them, after 8 bytes instead of 16.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
    src.write(bytes);
    src.close();
    QFile old(d.temporary() + "/userPicture.png");
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new data, 37 bytes against 16, so a copy that did not empty
    // it first would leave a tail behind.
    old.write("an older, longer picture that must go");
    old.close();

    int completed = 0;
    utils::copyFile({.srcPath = Folder::Documents,
                     .dstPath = Folder::Temporary,
                     .srcName = "avatar.png",
                     .dstName = "userPicture.png",
                     .onComplete = [&] { ++completed; }});
    // Checked without running the clock on: the copy is finished and reported before copyFile
    // returns.
    QCOMPARE(completed, 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), bytes);
    old.close();
    QVERIFY(utils::doesFileExist("userPicture.png", Folder::Temporary));

    // Without a completion function the copy is still made, and the log notes that none was
    // called.
    utils::copyFile({.srcName = "avatar.png", .dstName = "copy.png"});  // both in the documents folder
    QVERIFY(d.logged("No function Called"));
    QVERIFY(utils::doesFileExist("copy.png", Folder::Documents));

    // A missing source, and below it a missing target folder, are logged and do not call the
    // completion, so the count stays at 1 to the end.
    utils::copyFile({.srcName = "absent.png", .dstName = "x.png", .onComplete = [&] { ++completed; }});
    QVERIFY(d.logged("File does not exist: absent.png"));
    QVERIFY(!utils::doesFileExist("x.png", Folder::Documents));
    utils::copyFile({.srcName = "avatar.png", .dstName = "no/such/folder/x.png", .onComplete = [&] { ++completed; }});
    QVERIFY(d.logged("writeFileName open error!"));
    QCOMPARE(completed, 1);
  }

  // --- the offline handler and the player keys --------------------------------------

  void offlineHandler_data() {
    QTest::addColumn<int>("code");  // 0: no code
    QTest::addColumn<bool>("alert");
    QTest::newRow("offline") << -1 << true;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("no code") << 0 << false;
  }
  void offlineHandler() {
    QFETCH(int, code);
    QFETCH(bool, alert);
    AppDriver d;
    d.start();
    d.advance(100);
    ResponseEvent e;
    e.name = "parseResponse";
    e.requestType = "ERROR";
    // For 0 the event's code is left unset, which is not the same as a code of 0.
    if (code) e.code = code;
    e.error = code == -1 ? Skylet::OFFLINE_TEXT : QStringLiteral("Object not found %1").arg(code);
    utils::showOffLineAndReqTimeOut(e);
    d.advance(500);
    QCOMPARE(d.findText(Skylet::OFFLINE_TEXT) != nullptr, alert);
    if (alert) {
      QVERIFY(d.findText("Alert"));
      QVERIFY(d.findText("Ok"));
    } else {
      // An error that raises no alert must leave its text in the log.
      QVERIFY(d.logged(*e.error));
    }
  }

  void opponentKeys() {
    AppDriver d;
    d.start();
    // A guest's empty id matches no player.
    QCOMPARE(utils::getOpponentName(QString()), (std::pair<QString, QString>{"player2", "player1"}));
    // From here on the given id is compared with a known user: the user's own id puts "player1"
    // first, another id "player2".
    app().parse->setUserId("Me000001");
    QCOMPARE(utils::getOpponentName("Me000001"), (std::pair<QString, QString>{"player1", "player2"}));
    QCOMPARE(utils::getOpponentName("Other001"), (std::pair<QString, QString>{"player2", "player1"}));
  }
};

QTEST_MAIN(UtilsDataTest)
#include "test_utilsData.moc"
