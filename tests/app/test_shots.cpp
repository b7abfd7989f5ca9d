// The screenshot tool as a process: it starts the app with the app's own options, can show
// the first-launch offer, and knows its steps.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "support/driver.h"

class ShotsTest : public QObject {
  Q_OBJECT
 private slots:
  void optionsAndSteps_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("says");  // a part of the standard error, when not empty
    QTest::addColumn<QString>("shot");  // a screenshot it must write, when not empty
    const QStringList offer{"wait:4000", "tap:No"};
    QTest::newRow("first-launch offer") << (QStringList{"--first-launch-offer"} + offer) << true << ""
                                        << "";
    QTest::newRow("no offer without the option") << offer << false << "no text \"No\""
                                                 << "";
    QTest::newRow("configuration that cannot be read")
        << QStringList{"--config", "/nonexistent/varnelle.json", "wait:100"} << false << "cannot read the configuration"
        << "";
    QTest::newRow("sleep in real time") << QStringList{"wait:100", "sleep:50", "shot:slept"} << true << ""
                                        << "slept";
  }
  void optionsAndSteps() {
    QFETCH(QStringList, args);
    QFETCH(bool, succeeds);
    QFETCH(QString, says);
    QFETCH(QString, shot);
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    QStringList all{"--out",       dir.filePath("out"), "--documents", dir.filePath("docs"),
                    "--temporary", dir.filePath("tmp")};
    // The servers' configuration unless the row names its own.
    if (!args.contains("--config") && !testsupport::configFile().isEmpty())
      all << "--config" << testsupport::configFile();
    p.start(QStringLiteral(VARNELLE_BUILD_DIR "/varnelle-shots"), all + args);
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QVERIFY2(ok == succeeds, qPrintable(QString("exit %1: %2").arg(p.exitCode()).arg(err.right(2000))));
    if (!says.isEmpty()) QVERIFY2(err.contains(says), qPrintable(err.right(2000)));
    if (!shot.isEmpty()) QVERIFY(QFile::exists(dir.filePath("out/" + shot + ".png")));
  }
};

QTEST_MAIN(ShotsTest)
#include "test_shots.moc"
