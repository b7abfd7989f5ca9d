// The app as a process: SIGTERM and a closed window end it through its normal exit.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

class ProcessTest : public QObject {
  Q_OBJECT
 private slots:
  void sigtermClosesTheDatabase() {
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARNELLE_BUILD_DIR "/varnelle"),
            {"--documents", dir.filePath("docs"), "--temporary", dir.filePath("tmp")});
    QVERIFY(p.waitForStarted());
    // Running once the settings box and the database copy are there.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(dir.filePath("docs/data.json")) && QFile::exists(dir.filePath("docs/TehmarDictionary")), 10000);
    QTest::qWait(300);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("word database closed"));
  }
};

QTEST_MAIN(ProcessTest)
#include "test_process.moc"
