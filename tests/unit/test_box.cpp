// Key-value boxes: exact values, absent keys, broken files and writes that are killed.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>

#include "platform/log.h"
#include "platform/storage.h"
#include "support/desktop.h"

using namespace platform;

// Checks Box through the files it leaves in one temporary folder, which init() empties and
// registers as Folder::Documents before each test. A test damages or plants files there, opens a
// Box by name, and judges it by a second Box or by the bytes on disk, so values held only in the
// first object's memory cannot pass for stored ones. Box "data" lives in data.json and box "parse"
// in parse.json.
class BoxTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  // Qt Test runs this before each test function and each data row, so a .bad file left by one row
  // cannot push the next row's file to .bad2.
  void init() {
    QDir(dir.path()).removeRecursively();
    // removeRecursively() deletes the folder itself as well, so it has to exist again before
    // anything is written into it.
    QDir().mkpath(dir.path());
    storage::setFolder(Folder::Documents, dir.path());
  }

  void valuesReadBackExactly() {
    Box box("data");
    QVERIFY(!box.load());
    QJsonArray mixed{-1, 0, "42", 100, true, "text"};
    box.set("number", 7);
    box.set("fraction", 0.1);
    box.set("off", false);
    box.set("text", QStringLiteral("اردو"));
    box.set("list", mixed);
    // save() is not called before this point, so each set() must have written the file by itself.
    Box again("data");
    QVERIFY(again.load());
    QCOMPARE(again.get("number"), QJsonValue(7));
    QCOMPARE(again.get("fraction"), QJsonValue(0.1));
    QCOMPARE(again.get("off"), QJsonValue(false));
    QCOMPARE(again.get("text"), QJsonValue(QStringLiteral("اردو")));
    QCOMPARE(again.get("list"), QJsonValue(mixed));
    QVERIFY(again.get("list").toArray().at(2).isString());
    // isUndefined() is false for a JSON null, so an absent key must not come back as null.
    QVERIFY(again.get("never").isUndefined());
  }

  void storingNothingRemovesTheKey() {
    Box box("data");
    box.set("FromMenu", QStringLiteral("Quiz"));
    box.set("FromMenu", QJsonValue(QJsonValue::Undefined));
    Box again("data");
    again.load();
    QVERIFY(again.get("FromMenu").isUndefined());
    QVERIFY(!again.values().contains("FromMenu"));
  }

  void brokenFileIsAbsentAndLogged() {
    QFile f(dir.filePath("data.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"half\": [1, 2");
    // Closing flushes the text; until then it may sit in the QFile's buffer, where load() would
    // not see it.
    f.close();
    QStringList lines;
    log::desktop::setSink([&](const QString& l) { lines << l; });
    Box box("data");
    QVERIFY(!box.load());
    // The sink refers to the local `lines`, so it comes off before that list goes out of scope.
    log::desktop::setSink(nullptr);
    QVERIFY(box.values().isEmpty());
    QVERIFY(lines.join(' ').contains("data"));
  }

  // A box that cannot be read is set aside whole before the next write can replace it; a
  // second one does not take the place of the first.
  void unreadableBoxIsSetAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut off") << QByteArray("{\"sessionToken\":\"r:tok\",\"userId\":\"Us");
    QTest::newRow("empty") << QByteArray();
    // This is valid JSON, but a box needs an object at the top level, so it counts as unreadable
    // too.
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    // The size-and-fill constructor is needed because a plain C string would end at its first zero
    // byte.
    QTest::newRow("zeros of a lost block") << QByteArray(4096, '\0');
  }
  void unreadableBoxIsSetAside() {
    QFETCH(QByteArray, bytes);
    auto write = [&](const QString& name, const QByteArray& b) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(b);
    };
    auto read = [&](const QString& name) {
      QFile f(dir.filePath(name));
      // "(missing)" keeps an absent file apart from an empty one, which the "empty" row depends
      // on.
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    write("parse.json", bytes);
    QStringList lines;
    log::desktop::setSink([&](const QString& l) { lines << l; });
    Box box("parse");
    QVERIFY(!box.load());
    QVERIFY(box.values().isEmpty());
    // Both ways of writing follow the failed load, and neither may lose the bytes that were set
    // aside.
    box.save();
    box.set("installationId", "inst1");
    log::desktop::setSink(nullptr);
    QCOMPARE(read("parse.json.bad"), bytes);
    QVERIFY2(lines.join(' ').contains("parse.json.bad"), qPrintable(lines.join(" | ")));
    Box again("parse");
    QVERIFY(again.load());
    QCOMPARE(again.get("installationId"), QJsonValue("inst1"));

    write("parse.json", "{\"second\"");
    // Loading alone moves the file away, without a write to prompt it: .bad is taken, so these
    // bytes go to .bad2.
    QVERIFY(!Box("parse").load());
    QCOMPARE(read("parse.json.bad"), bytes);
    QCOMPARE(read("parse.json.bad2"), QByteArray("{\"second\""));
    QVERIFY(!QFile::exists(dir.filePath("parse.json")));
  }

  // Temporary files of writes killed before their rename go when the box opens; those of
  // a writer that still runs, of other boxes, and other files stay.
  void staleTemporariesGoWhenTheBoxOpens() {
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForFinished());
    // The number after .tmp is a process id. QProcess gives 0 once its process has ended, and then
    // 999999 is used.
    const qint64 dead = gone.processId() ? gone.processId() : 999999;
    QProcess alive;
    alive.start("sleep", {"30"});
    QVERIFY(alive.waitForStarted());
    const QString dead1 = QString("data.json.tmp%1").arg(dead);
    // This process is running too, but it has no write under way when the box opens, so a file
    // with its number is a leftover.
    const QString ours = QString("data.json.tmp%1").arg(QCoreApplication::applicationPid());
    const QString live = QString("data.json.tmp%1").arg(alive.processId());
    const QStringList stay{live, QString("parse.json.tmp%1").arg(dead), "data.json.tmpx", "data.json.bad",
                           "notes.tmp1"};
    for (const QString& name : QStringList{dead1, ours} + stay) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("{\"half\":");
    }
    Box box("data");
    box.load();
    // The sleeping process may end only after load(), which has to find it running to spare its
    // file.
    alive.kill();
    alive.waitForFinished();
    QVERIFY(!QFile::exists(dir.filePath(dead1)));
    QVERIFY(!QFile::exists(dir.filePath(ours)));
    for (const QString& name : stay) QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
  }

  void boxFileIsTheOwnersOnly() {
    Box box("parse");
    box.set("k", 1);
    QCOMPARE(QFile(box.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
  }

  // A process killed at any moment of a write leaves the old box or the new one.
  void killedWriterLeavesAWholeBox() {
    const QString writer = QStringLiteral(VARNELLE_BUILD_DIR "/tests/box_writer");
    QVERIFY2(QFile::exists(writer), "box_writer helper is missing");
    auto* rng = QRandomGenerator::global();
    // The folder is not emptied between rounds, so later kills can strike while an older data.json
    // is being replaced.
    for (int round = 0; round < 40; ++round) {
      QProcess p;
      p.start(writer, {dir.path()});
      QVERIFY(p.waitForStarted());
      // bounded(40) gives 0 to 39, so the kill comes 5 to 44 ms after the start, at varying points
      // of the writer's work.
      QTest::qSleep(5 + int(rng->bounded(40)));
      ::kill(pid_t(p.processId()), SIGKILL);
      p.waitForFinished();
      QFile f(dir.filePath("data.json"));
      if (f.exists()) {  // else killed before its first write
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(err.errorString()));
        // A whole box holds 30 entries here, so a file that parses but has lost some of them fails
        // as well.
        QCOMPARE(doc.object().value("lessonsDownloadingProgress").toArray().size(), 30);
      }
      // The next start finds no temporary file of the write that was cut off.
      Box("data").load();
      QCOMPARE(QDir(dir.path()).entryList({"data.json.tmp*"}, QDir::Files), QStringList());
    }
  }
};

QTEST_MAIN(BoxTest)
#include "test_box.moc"
