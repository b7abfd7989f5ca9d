// The zip reader is a module of its own: the app starts without it and without libzip and
// the libraries libzip brings, the first extraction loads it, and where it cannot be loaded
// extractions fail as any unreadable archive does. The order of the cases matters: nothing
// may load the module before the first one looks.
#include <QtTest>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include "platform/archive.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/modules.h"

using namespace testsupport;
using namespace platform;

namespace {
// An archive of one stored entry, written by hand: this test must not link libzip itself.
QString writeArchive(const QString& path, const QByteArray& name, const QByteArray& data) {
  quint32 crc = 0xffffffffu;
  for (const char c : data) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  const auto common = [&] {
    s << quint16(20) << quint16(0) << quint16(0) << quint16(0) << quint16(0x21)  // version, flags, stored, time, date
      << crc << quint32(data.size()) << quint32(data.size()) << quint16(name.size()) << quint16(0);
  };
  s << quint32(0x04034b50);
  common();
  s.writeRawData(name.constData(), int(name.size()));
  s.writeRawData(data.constData(), int(data.size()));
  const quint32 directory = quint32(out.size());
  s << quint32(0x02014b50) << quint16(20);
  common();
  s << quint16(0) << quint16(0) << quint16(0) << quint32(0) << quint32(0);  // comment, disk, attributes, offset
  s.writeRawData(name.constData(), int(name.size()));
  const quint32 directorySize = quint32(out.size()) - directory;
  s << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(1) << quint16(1) << directorySize << directory
    << quint16(0);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) return {};
  return path;
}

// Unpacks an archive off the app thread, as the downloads do, and waits for it.
archive::Result unpack(AppDriver& d, const QString& target) {
  archive::Result result;
  bool done = false;
  const QString zip = writeArchive(d.temporary() + "/a.zip", "lesson2/251.mp3", "mp3 bytes");
  archive::extract(zip, target, {}, [&](const archive::Result& r) {
    result = r;
    done = true;
  });
  if (!d.waitUntil([&] { return done; })) result.error = QStringLiteral("no completion");
  return result;
}
}  // namespace

class UnzipModuleTest : public QObject {
  Q_OBJECT

 private slots:
  void theAppStartsWithoutTheZipLibraries() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(1000);
    QVERIFY(!archive::desktop::unzipModuleLoaded());
    QVERIFY(!mapped("varnelle-unzip"));
    QVERIFY(!mapped("libzip"));
    // libcrypto is not checked: Qt's TLS back end brings it too, once the push connection opens.
    QVERIFY(!mapped("libbz2"));
  }

  void aModuleThatCannotLoadFailsTheExtraction() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    archive::desktop::setUnzipModuleFile(d.temporary() + "/no-such-module.so");
    const QString target = d.temporary() + "/out";
    for (int i = 0; i < 2; ++i) {
      const archive::Result r = unpack(d, target);
      QVERIFY(r.isError);
      QVERIFY(r.files.isEmpty());
    }
    QCOMPARE(logLinesWith(d, "archives cannot be unpacked"), 1);  // once, not at every archive
    QVERIFY(!archive::desktop::unzipModuleLoaded());
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    archive::desktop::setUnzipModuleFile(QString());
  }

  void theFirstExtractionLoadsTheModule() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    const QString target = d.temporary() + "/out";
    const archive::Result r = unpack(d, target);
    QVERIFY2(!r.isError, qPrintable(r.error));
    QCOMPARE(r.files, QStringList{"lesson2/251.mp3"});
    QFile f(target + "/lesson2/251.mp3");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("mp3 bytes"));
    QVERIFY(archive::desktop::unzipModuleLoaded());
    QVERIFY(mapped("varnelle-unzip"));
    QVERIFY(mapped("libzip"));
    QCOMPARE(logLinesWith(d, "archives cannot be unpacked"), 0);
  }
};

QTEST_MAIN(UnzipModuleTest)
#include "test_unzipModule.moc"
