// The word database's bootstrap: the working copy, the app tables, the first fill of the
// common words and the move of the older flat layout of lesson files.
#include <QtTest>

#include <QProcess>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/ego.h"

using namespace testsupport;
using varnelle::app;

namespace {

QString shippedDatabase() { return resourcesDir() + "/TehmarDictionary"; }

QList<QStringList> sourceTable(const QString& name) {
  QFile f(qEnvironmentVariable("VARNELLE_SOURCE_DIR") + "/content/" + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 1; i < lines.size(); ++i)
    if (!lines[i].isEmpty()) rows << lines[i].split('\t');
  return rows;
}

int count(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getInt(); }

// A working copy as an older version of the app left it: the shipped tables, no common words.
void placeOlderCopy(const QString& docs) {
  QVERIFY(QFile::copy(shippedDatabase(), docs + "/TehmarDictionary"));
  QFile::setPermissions(docs + "/TehmarDictionary", QFile::ReadOwner | QFile::WriteOwner);
}

// An older copy whose CommonCategoies table carries a trigger that disturbs the fill.
void placeOlderCopyWithTrigger(const QString& docs, const std::string& trigger) {
  placeOlderCopy(docs);
  SQLite::Database db((docs + "/TehmarDictionary").toStdString(), SQLite::OPEN_READWRITE);
  db.exec("CREATE TABLE CommonCategoies (ID INTEGER PRIMARY KEY AUTOINCREMENT, English, Urdu)");
  db.exec(trigger);
}

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QFileInfo(path).fileName().toUtf8());
}

// Word files of the older layout: "words/<n>.png" and "sounds/<n>.mp3".
void placeOldWord(const QString& docs, int n, bool picture = true, bool sound = true) {
  if (picture) touch(docs + QString("/words/%1.png").arg(n));
  if (sound) touch(docs + QString("/sounds/%1.mp3").arg(n));
}

bool inOldLayout(const QString& docs, int n) {
  return QFile::exists(docs + QString("/words/%1.png").arg(n)) ||
         QFile::exists(docs + QString("/sounds/%1.mp3").arg(n));
}

bool inLessonFolder(const QString& docs, int lesson, int n) {
  return QFile::exists(docs + QString("/lesson%1/%2.png").arg(lesson).arg(n)) &&
         QFile::exists(docs + QString("/lesson%1/%2.mp3").arg(lesson).arg(n));
}
}  // namespace

class BootstrapTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartFillsTheCommonWords() {
    AppDriver d;
    d.start();
    QVERIFY(app().db);
    auto db = d.openDatabase();
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 344);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 26);
    QCOMPARE(count(*db, "SELECT count(*) FROM Bookmark"), 0);

    // Words per category, in category order, their ids consecutive.
    QMap<int, int> expected;
    for (int c = 1; c <= 26; ++c) expected[c] = 12;
    expected[13] = 24;
    expected[16] = 20;
    expected[18] = 24;
    SQLite::Statement q(
        *db, "SELECT Category, count(*), min(ID), max(ID) FROM CommonWords GROUP BY Category ORDER BY Category");
    int nextId = 1;
    QMap<int, int> found;
    while (q.executeStep()) {
      const int c = q.getColumn(0).getInt(), n = q.getColumn(1).getInt();
      found[c] = n;
      QCOMPARE(q.getColumn(2).getInt(), nextId);
      QCOMPARE(q.getColumn(3).getInt(), nextId + n - 1);
      nextId += n;
    }
    QCOMPARE(found, expected);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords WHERE UrduMeaning = ''"), 1);

    // The texts are stored as the content tables give them, rows numbered from 1.
    const QList<QStringList> words = sourceTable("common_words.tsv");
    const QList<QStringList> categories = sourceTable("common_categories.tsv");
    QCOMPARE(words.size(), 344);
    QCOMPARE(categories.size(), 26);
    SQLite::Statement w(*db, "SELECT ID, Category, UrduMeaning, EnglishMeaning FROM CommonWords ORDER BY ID");
    for (const QStringList& row : words) {
      QVERIFY(w.executeStep());
      QCOMPARE(w.getColumn(1).getInt(), row[0].toInt());
      QCOMPARE(QString::fromStdString(w.getColumn(2).getString()), row[1]);
      QCOMPARE(QString::fromStdString(w.getColumn(3).getString()), row[2]);
    }
    SQLite::Statement c(*db, "SELECT ID, English, Urdu FROM CommonCategoies ORDER BY ID");
    for (const QStringList& row : categories) {
      QVERIFY(c.executeStep());
      QCOMPARE(c.getColumn(0).getInt(), row[0].toInt());
      QCOMPARE(QString::fromStdString(c.getColumn(1).getString()), row[1]);
      QCOMPARE(QString::fromStdString(c.getColumn(2).getString()), row[2]);
    }
    QVERIFY(!d.logged("is present"));
  }

  void appTablesHaveTheirColumnLists_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Bookmark") << "Bookmark"
                              << QStringList{"ID", "CardID", "UrduMeaning", "ArabicMeaning", "Part", "Surah"};
    QTest::newRow("CommonWords") << "CommonWords" << QStringList{"ID", "Category", "UrduMeaning", "EnglishMeaning"};
    QTest::newRow("CommonCategoies") << "CommonCategoies" << QStringList{"ID", "English", "Urdu"};
  }
  void appTablesHaveTheirColumnLists() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    AppDriver d;
    d.start();
    auto db = d.openDatabase();
    SQLite::Statement q(*db, "SELECT name, type, pk FROM pragma_table_info(?)");
    q.bind(1, table.toStdString());
    QStringList names;
    while (q.executeStep()) {
      names << QString::fromStdString(q.getColumn(0).getString());
      const QString type = QString::fromStdString(q.getColumn(1).getString());
      // Only ID carries a type: the autoincremented key.
      QCOMPARE(type, names.size() == 1 ? QString("INTEGER") : QString());
      QCOMPARE(q.getColumn(2).getInt(), names.size() == 1 ? 1 : 0);
    }
    QCOMPARE(names, columns);
    QCOMPARE(count(*db, "SELECT count(*) FROM sqlite_sequence WHERE name = '" + table.toStdString() + "'"),
             table == "Bookmark" ? 0 : 1);
  }

  // A later start keeps the copy as it is: nothing created, nothing filled again, no
  // file moved, and a bookmark made before it is still there.
  void laterStartChangesNothing() {
    AppDriver d;
    d.start();
    d.stop();
    {
      auto db = d.openDatabase();
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (4251, 'کتاب', 'book', 18, "
          "23)");
      db->exec("DELETE FROM CommonWords WHERE ID = 344");
      db->exec("UPDATE Result SET ChapResult = 80, Attempts = 3 WHERE ID = 7");
    }
    for (int n = 251; n <= 500; ++n) placeOldWord(d.documents(), n);
    d.start();
    auto db = d.openDatabase();
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 343);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 26);
    QCOMPARE(count(*db, "SELECT count(*) FROM Bookmark WHERE CardID = 4251 AND ArabicMeaning = 'book'"), 1);
    QCOMPARE(count(*db, "SELECT ChapResult FROM Result WHERE ID = 7"), 80);
    QVERIFY(inOldLayout(d.documents(), 500));
    QVERIFY(!QDir(d.documents() + "/lesson2").exists());
  }

  // An older copy keeps its contents and only gains the app tables and the common words.
  void olderCopyGainsTheTables() {
    AppDriver d;
    placeOlderCopy(d.documents());
    {
      SQLite::Database db((d.documents() + "/TehmarDictionary").toStdString(), SQLite::OPEN_READWRITE);
      db.exec(
          "CREATE TABLE Bookmark (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID, UrduMeaning, ArabicMeaning, Part, "
          "Surah)");
      db.exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (12, 'رحمت', 'mercy', 1, 2)");
      db.exec("UPDATE Result SET ChapResult = 96, Attempts = 2 WHERE ID = 1");
    }
    d.start();
    auto db = d.openDatabase();
    QCOMPARE(count(*db, "SELECT count(*) FROM Bookmark"), 1);
    QCOMPARE(count(*db, "SELECT CardID FROM Bookmark"), 12);
    QCOMPARE(count(*db, "SELECT ChapResult FROM Result WHERE ID = 1"), 96);
    QCOMPARE(count(*db, "SELECT count(*) FROM Result"), 300);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 344);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 26);
  }

  // The older layout moves lesson by lesson: a lesson counts when its last word's two files
  // are there, and then each of its words with both files moves.
  void olderLayoutMoves_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("halfWord");    // a word of the lesson with its picture only, or 0
    QTest::addColumn<bool>("lastWhole");  // whether the last word has both files
    QTest::newRow("lesson 2") << 2 << 251 << 500 << 0 << true;
    QTest::newRow("lesson 17 is words 4001 to 4250") << 17 << 4001 << 4250 << 0 << true;
    QTest::newRow("lesson 18 is words 4251 to 4450") << 18 << 4251 << 4450 << 0 << true;
    QTest::newRow("lesson 30 is words 6651 to 6850") << 30 << 6651 << 6850 << 0 << true;
    QTest::newRow("a word with one file stays") << 5 << 1001 << 1250 << 1010 << true;
    QTest::newRow("an incomplete last word skips the lesson") << 18 << 4251 << 4450 << 0 << false;
  }
  void olderLayoutMoves() {
    QFETCH(int, lesson);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, halfWord);
    QFETCH(bool, lastWhole);
    AppDriver d;
    const QString docs = d.documents();
    placeOlderCopy(docs);
    for (int n = first; n <= last; ++n) placeOldWord(docs, n, true, n == halfWord ? false : (n < last || lastWhole));
    // Whole words of the neighbouring lessons, just outside this one; those lessons are not
    // present, as their last words are not there.
    for (int k = 1; k <= 20; ++k) {
      placeOldWord(docs, first - 1 - k);
      placeOldWord(docs, last + k);
    }
    d.start();

    const bool moves = lastWhole;
    QCOMPARE(d.logged(QString("lesson %1 is present").arg(lesson)), moves);
    for (int n = first; n <= last; ++n) {
      const bool moved = moves && n != halfWord;
      if (inLessonFolder(docs, lesson, n) != moved || inOldLayout(docs, n) == moved)
        QFAIL(qPrintable(QString("word %1: expected %2").arg(n).arg(moved ? "moved" : "left")));
    }
    if (halfWord) {
      QVERIFY(QFile::exists(docs + QString("/words/%1.png").arg(halfWord)));
      QVERIFY(!QFile::exists(docs + QString("/lesson%1/%2.png").arg(lesson).arg(halfWord)));
    }
    for (int k = 1; k <= 20; ++k) {
      QVERIFY(inOldLayout(docs, first - 1 - k));
      QVERIFY(inOldLayout(docs, last + k));
    }
    QCOMPARE(QDir(docs + QString("/lesson%1").arg(lesson)).exists(), moves);
    // Only one lesson was moved into a folder of its own.
    QCOMPARE(QDir(docs).entryList({"lesson*"}, QDir::Dirs).size(), moves ? 1 : 0);
  }

  // A statement of the fill that fails takes the whole fill back: the common words stay
  // empty, no file moves, and the next start fills them.
  void failedFillRunsAgainAtTheNextStart() {
    AppDriver d;
    const QString docs = d.documents();
    placeOlderCopyWithTrigger(
        docs,
        "CREATE TRIGGER refuse BEFORE INSERT ON CommonCategoies WHEN NEW.English = 'Everyday Phrases' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    for (int n = 251; n <= 500; ++n) placeOldWord(docs, n);
    d.start();
    QVERIFY(app().db);  // the app goes on with the database it has
    {
      auto db = d.openDatabase();
      QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 0);
      QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 0);
      QVERIFY(inOldLayout(docs, 500));
      db->exec("DROP TRIGGER refuse");
    }
    d.restart();
    auto db = d.openDatabase();
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 344);
    QCOMPARE(count(*db, "SELECT min(ID) FROM CommonWords"), 1);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 26);
    QCOMPARE(count(*db, "SELECT min(ID) FROM CommonCategoies"), 1);
    QVERIFY(inLessonFolder(docs, 2, 500));
  }

  // The app killed in the middle of its first fill: nothing of the fill stays, and the
  // next start makes it whole.
  void killedFillCompletesAtTheNextStart() {
    AppDriver d;
    const QString docs = d.documents();
    // Holds the fill at its first category, long after the words went in.
    placeOlderCopyWithTrigger(docs,
                              "CREATE TRIGGER stall BEFORE INSERT ON CommonCategoies BEGIN "
                              "SELECT count(*) FROM Lesson01 a, Lesson01 b, Lesson01 c, Lesson01 e, Lesson01 f; END");
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.start(VARNELLE_BUILD_DIR "/varnelle",
              {"--documents", docs, "--temporary", d.temporary(), "--resources", resourcesDir()});
    QVERIFY(app.waitForStarted());
    const QString journal = docs + "/TehmarDictionary-journal";
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(journal) && t.elapsed() < 20000) QTest::qWait(20);
    QVERIFY2(QFile::exists(journal), "the fill never began");
    QTest::qWait(300);
    QCOMPARE(app.state(), QProcess::Running);
    app.kill();
    QVERIFY(app.waitForFinished());
    {
      auto db = d.openDatabase();
      QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 0);
      db->exec("DROP TRIGGER stall");
    }
    d.start();
    auto db = d.openDatabase();
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 344);
    QCOMPARE(count(*db, "SELECT count(*) FROM CommonCategoies"), 26);
  }

  // Without a usable database the app still starts and reaches the home screen.
  void unusableDatabaseStillStarts_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("not shipped") << "missing";
    QTest::newRow("not shipped, and the copy is not a database") << "garbage";
  }
  void unusableDatabaseStillStarts() {
    QFETCH(QString, fault);
    AppDriver d;
    QTemporaryDir resources;
    // The app's resources without the database.
    for (const QString& entry : QDir(resourcesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      if (entry != "TehmarDictionary") QFile::link(resourcesDir() + "/" + entry, resources.path() + "/" + entry);
    qputenv("VARNELLE_RESOURCES", resources.path().toLocal8Bit());
    if (fault == "garbage") touch(d.documents() + "/TehmarDictionary");
    d.start();
    qunsetenv("VARNELLE_RESOURCES");
    QVERIFY(!app().db);
    QVERIFY(!app().activityIndicator->isPlaying());
    d.advance(100);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    d.sendSystemEvent("applicationExit");
    QVERIFY(!app().db);
  }

  // A working copy that a power loss or a full disk left damaged is set aside, whole, and a
  // fresh copy replaces it, with the user's bookmarks and results as far as they can still
  // be read. A later start keeps the new copy.
  void damagedCopyIsReplaced_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("bookmarksKept");
    QTest::addColumn<bool>("resultKept");
    QTest::newRow("empty") << "empty" << 0 << false;
    QTest::newRow("not a database") << "garbage" << 0 << false;
    QTest::newRow("cut off, its tables with it") << "truncated" << 0 << false;
    QTest::newRow("lesson pages zeroed") << "zeroed" << 2 << true;
    QTest::newRow("no Lesson01") << "noLesson01" << 2 << true;
    QTest::newRow("no Result") << "noResult" << 2 << false;
  }
  void damagedCopyIsReplaced() {
    QFETCH(QString, damage);
    QFETCH(int, bookmarksKept);
    QFETCH(bool, resultKept);
    AppDriver d;
    d.start();
    d.stop();
    const QString path = d.documents() + "/TehmarDictionary";
    {
      auto db = d.openDatabase();
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (4251, 'کتاب', 'book', 18, "
          "23)");
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (12, 'رحمت', 'mercy', 1, 2)");
      db->exec("DELETE FROM Bookmark WHERE CardID = 4251");
      db->exec(
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (4251, 'کتاب', 'book', 18, "
          "23)");
      db->exec("UPDATE Result SET ChapResult = 80, Attempts = 3 WHERE ID = 7");
      if (damage == "noLesson01") db->exec("DROP TABLE Lesson01");
      if (damage == "noResult") db->exec("DROP TABLE Result");
    }
    {
      QFile f(path);
      if (damage == "empty" || damage == "garbage" || damage == "truncated") {
        QVERIFY(f.resize(damage == "truncated" ? 40 * 4096 : 0));
        if (damage == "garbage") {
          QVERIFY(f.open(QIODevice::WriteOnly));
          f.write(QByteArray(5000, 'g'));
        }
      } else if (damage == "zeroed") {
        // The lessons' leaf pages; the results (page 34) and the bookmarks (at the end) stay.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(35 * 4096));
        f.write(QByteArray(58 * 4096, '\0'));
      }
    }
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    const QByteArray before = damaged.readAll();
    damaged.close();

    d.start();
    QVERIFY(app().db);
    QVERIFY(d.logged("kept as TehmarDictionary.bad"));
    {
      auto db = d.openDatabase();
      QCOMPARE(count(*db, "SELECT count(*) FROM Lesson01"), 250);
      QCOMPARE(count(*db, "SELECT count(*) FROM Lesson30"), 200);
      QCOMPARE(count(*db, "SELECT count(*) FROM Result"), 300);
      QCOMPARE(count(*db, "SELECT count(*) FROM CommonWords"), 344);
      QCOMPARE(count(*db, "SELECT count(*) FROM Bookmark"), bookmarksKept);
      if (bookmarksKept) {
        // Whole rows, with their ids, and new ones numbered after them.
        QCOMPARE(count(*db,
                       "SELECT ID FROM Bookmark WHERE CardID = 12 AND UrduMeaning = 'رحمت' AND ArabicMeaning = 'mercy' "
                       "AND Part = 1 AND Surah = 2"),
                 2);
        QCOMPARE(count(*db, "SELECT ID FROM Bookmark WHERE CardID = 4251"), 3);
        db->exec("INSERT INTO Bookmark (CardID) VALUES (1)");
        QCOMPARE(count(*db, "SELECT max(ID) FROM Bookmark"), 4);
      }
      QCOMPARE(count(*db, "SELECT ChapResult FROM Result WHERE ID = 7"), resultKept ? 80 : 0);
      QCOMPARE(count(*db, "SELECT Attempts FROM Result WHERE ID = 7"), resultKept ? 3 : 0);
      QCOMPARE(count(*db, "SELECT count(*) FROM Result WHERE ChapResult <> 0"), resultKept ? 1 : 0);
    }
    // Nothing is destroyed: the damaged file is set aside as it was.
    QFile aside(path + ".bad");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QVERIFY(aside.readAll() == before);
    d.restart();
    QVERIFY(!QFile::exists(path + ".bad2"));
    QCOMPARE(count(*d.openDatabase(), "SELECT count(*) FROM Bookmark"), bookmarksKept ? bookmarksKept + 1 : 0);
  }

  // The working copy is on the disk before it takes its name, and its name is on the disk
  // after: a power loss cannot leave an empty or partial file under the real name.
  void copyReachesTheDiskBeforeItsName() {
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty()) QSKIP("strace is not installed");
    AppDriver d;
    const QString trace = d.temporary() + "/trace.txt";
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The app ends itself: killing strace would leave the traced app running on its own.
    env.insert("VARNELLE_QUIT_AFTER_FIRST_FRAME", "1");
    app.setProcessEnvironment(env);
    app.start(strace, {"-f", "-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace,
                       VARNELLE_BUILD_DIR "/varnelle", "--documents", d.documents(), "--temporary", d.temporary(),
                       "--resources", resourcesDir()});
    QVERIFY(app.waitForStarted());
    const QString docs = QDir(d.documents()).canonicalPath();
    const QString renamed = QString("\"%1/TehmarDictionary.part\", \"%1/TehmarDictionary\"").arg(docs);
    auto lines = [&] {
      QFile f(trace);
      if (!f.open(QIODevice::ReadOnly)) return QStringList();
      return QString::fromUtf8(f.readAll()).split('\n');
    };
    auto renameAt = [&](const QStringList& l) {
      for (int i = 0; i < l.size(); ++i)
        if (l[i].contains(renamed)) return i;
      return -1;
    };
    if (!app.waitForFinished(30000)) {
      app.kill();
      app.waitForFinished();
    }
    const QStringList l = lines();
    const int rename = renameAt(l);
    if (rename < 0 && l.join('\n').contains("PTRACE")) QSKIP("tracing is not allowed here");
    QVERIFY2(rename >= 0, qPrintable(l.join('\n')));
    bool fileSynced = false, folderSynced = false;
    for (int i = 0; i < rename; ++i)
      fileSynced = fileSynced || (l[i].contains("sync(") && l[i].contains(docs + "/TehmarDictionary.part>"));
    for (int i = rename + 1; i < l.size(); ++i)
      folderSynced = folderSynced || (l[i].contains("fsync(") && l[i].contains("<" + docs + ">"));
    QVERIFY2(fileSynced, qPrintable(l.mid(0, rename + 1).join('\n')));
    QVERIFY2(folderSynced, qPrintable(l.mid(rename).join('\n')));
  }

  // The copy's results and log lines.
  void copyFileResults_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("destinationThere");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");
    QTest::newRow("no source") << "nothing.db"
                               << "copy.db" << false << false << int(varnelle::ego::CopyResult::SourceMissing)
                               << "File does not exist: nothing.db";
    QTest::newRow("kept") << "shipped.db"
                          << "copy.db" << true << false << int(varnelle::ego::CopyResult::DestinationExists)
                          << "File found: shipped.db";
    QTest::newRow("replaced") << "shipped.db"
                              << "copy.db" << true << true << int(varnelle::ego::CopyResult::Copied)
                              << "File found: shipped.db";
    QTest::newRow("made") << "shipped.db"
                          << "copy.db" << false << false << int(varnelle::ego::CopyResult::Copied)
                          << "File found: shipped.db";
    QTest::newRow("cannot write") << "shipped.db"
                                  << "no/such/folder/copy.db" << false << false
                                  << int(varnelle::ego::CopyResult::Failed) << "writeFileName open error!";
  }
  void copyFileResults() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, destinationThere);
    QFETCH(bool, overwrite);
    QFETCH(int, result);
    QFETCH(QString, line);
    using namespace platform;
    QTemporaryDir from, to;
    storage::setFolder(Folder::Resource, from.path());
    storage::setFolder(Folder::Documents, to.path());
    const QByteArray shipped(100000, 'S');
    {
      QFile f(from.filePath("shipped.db"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(shipped);
    }
    if (destinationThere) {
      QFile f(to.filePath(destination));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    QStringList lines;
    log::desktop::setSink([&](const QString& l) { lines << l; });
    const auto r = varnelle::ego::copyFile(source, Folder::Resource, destination, Folder::Documents, overwrite);
    log::desktop::setSink(nullptr);
    QCOMPARE(int(r), result);
    QVERIFY2(lines.contains(line), qPrintable(lines.join(" | ")));
    QFile out(to.filePath(destination));
    if (r == varnelle::ego::CopyResult::Copied) {
      QVERIFY(out.open(QIODevice::ReadOnly));
      QCOMPARE(out.readAll(), shipped);
    } else if (destinationThere) {
      QVERIFY(out.open(QIODevice::ReadOnly));
      QCOMPARE(out.readAll(), QByteArray("old"));
    } else {
      QVERIFY(!out.exists());
    }
    // Nothing half-written is left beside the destination.
    QCOMPARE(QDir(to.path()).entryList(QDir::Files).filter(".part").size(), 0);
  }
};

QTEST_MAIN(BootstrapTest)
#include "test_bootstrap.moc"
