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

using namespace platform;

class BoxTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void init() {
    QDir(dir.path()).removeRecursively();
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
    Box again("data");
    QVERIFY(again.load());
    QCOMPARE(again.get("number"), QJsonValue(7));
    QCOMPARE(again.get("fraction"), QJsonValue(0.1));
    QCOMPARE(again.get("off"), QJsonValue(false));
    QCOMPARE(again.get("text"), QJsonValue(QStringLiteral("اردو")));
    QCOMPARE(again.get("list"), QJsonValue(mixed));
    QVERIFY(again.get("list").toArray().at(2).isString());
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
    f.close();
    QStringList lines;
    log::setSink([&](const QString& l) { lines << l; });
    Box box("data");
    QVERIFY(!box.load());
    log::setSink(nullptr);
    QVERIFY(box.values().isEmpty());
    QVERIFY(lines.join(' ').contains("data"));
  }

  void boxFileIsTheOwnersOnly() {
    Box box("parse");
    box.set("k", 1);
    QCOMPARE(QFile(box.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
  }

  // A process killed at any moment of a write leaves the old box or the new one.
  void killedWriterLeavesAWholeBox() {
    const QString writer = QStringLiteral(VARNELLE_BUILD_DIR "/tests/box_writer");
    QVERIFY2(QFile::exists(writer), "box_writer helper is missing");
    auto* rng = QRandomGenerator::global();
    for (int round = 0; round < 40; ++round) {
      QProcess p;
      p.start(writer, {dir.path()});
      QVERIFY(p.waitForStarted());
      QTest::qSleep(5 + int(rng->bounded(40)));
      ::kill(pid_t(p.processId()), SIGKILL);
      p.waitForFinished();
      QFile f(dir.filePath("data.json"));
      if (!f.exists()) continue;  // killed before its first write
      QVERIFY(f.open(QIODevice::ReadOnly));
      QJsonParseError err{};
      const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
      QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(err.errorString()));
      QCOMPARE(doc.object().value("lessonsDownloadingProgress").toArray().size(), 30);
    }
  }
};

QTEST_MAIN(BoxTest)
#include "test_box.moc"
