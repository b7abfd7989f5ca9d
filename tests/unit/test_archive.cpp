// Zip extraction: whole archives land, hostile or damaged ones leave nothing behind.
#include <QtTest>

#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include "platform/archive.h"

using namespace platform;

namespace {
// Checks zip extraction end to end on real archives. Rows of entries go through makeZip, which
// writes them with libzip into a temporary folder, and understateSizes may then falsify the sizes
// in the finished file. The archive is unpacked into a docs folder beside it, and tree lists what
// landed there. Failure cases look at both the returned error and the folder, since an extraction
// that fails must leave no entries behind.
struct Entry {
  QByteArray name, data;
  bool link = false;
};

// A name ending in a slash becomes a directory entry and its data is ignored.
QString makeZip(const QString& path, const QList<Entry>& entries) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const Entry& e : entries) {
    if (e.name.endsWith('/')) {
      zip_dir_add(z, e.name.constData(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // libzip reads the buffer only in zip_close, so the bytes need a copy that outlives this loop;
    // the final 1 passed to zip_source_buffer makes libzip free it. At least one byte is requested
    // because malloc(0) may return null.
    auto* copy = static_cast<char*>(malloc(size_t(std::max<qsizetype>(1, e.data.size()))));
    memcpy(copy, e.data.constData(), size_t(e.data.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(e.data.size()), 1);
    const zip_int64_t i = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    // The Unix mode sits in the upper 16 bits of the attributes. With S_IFLNK there, the entry is
    // a symbolic link and its data is the link's target.
    if (e.link) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
  }
  zip_close(z);
  return path;
}

}  // namespace
// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace is
// closed around it.
Q_DECLARE_METATYPE(Entry)
namespace {

// Makes every entry of the archive declare 10 bytes, whatever it unpacks to.
void understateSizes(const QString& zip) {
  QFile f(zip);
  f.open(QIODevice::ReadWrite);
  QByteArray b = f.readAll();
  const auto patch = [&](const QByteArray& signature, int offset) {
    for (qsizetype at = b.indexOf(signature); at >= 0; at = b.indexOf(signature, at + 4)) {
      // Zip numbers are little-endian. Four bytes replace four, so every offset in the archive
      // stays valid.
      const char ten[4] = {10, 0, 0, 0};
      b.replace(at + offset, 4, QByteArray(ten, 4));
    }
  };
  patch(QByteArray("PK\x03\x04", 4), 22);  // local header: uncompressed size
  patch(QByteArray("PK\x01\x02", 4), 24);  // central directory: uncompressed size
  f.seek(0);
  f.write(b);
}

// Sorted because QDirIterator promises no order. Hidden and system entries count, so leftovers
// such as broken links show up; a folder that does not exist gives an empty list.
QStringList tree(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}
}  // namespace

class ArchiveTest : public QObject {
  Q_OBJECT
 private slots:
  void wholeArchiveLandsAndReplacesAnOldFolder() {
    QTemporaryDir dir;
    const QString target = dir.filePath("docs");
    QDir().mkpath(target + "/lesson2");
    QFile(target + "/lesson2/stale.png").open(QIODevice::WriteOnly);
    const QString zip =
        makeZip(dir.filePath("a.zip"), {{"lesson2/", {}}, {"lesson2/251.png", "png"}, {"lesson2/251.mp3", "mp3"}});
    bool done = false;
    archive::Result got;
    archive::extract(zip, target, {}, [&](const archive::Result& r) {
      got = r;
      done = true;
    });
    // The result arrives through the callback, so the event loop has to run while waiting.
    QTRY_VERIFY(done);
    QVERIFY(!got.isError);
    // stale.png must be gone: the old lesson2 is replaced, not merged.
    QCOMPARE(tree(target), (QStringList{"lesson2", "lesson2/251.mp3", "lesson2/251.png"}));
    QFile f(target + "/lesson2/251.mp3");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("mp3"));
  }

  void hostileArchivesWriteNothing_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("absolute") << QList<Entry>{{"lesson2/1.png", "x"}, {"/tmp/evil.png", "x"}} << false;
    // From docs this path resolves to evil.png beside docs, which is looked for below.
    QTest::newRow("dot-dot") << QList<Entry>{{"lesson2/1.png", "x"}, {"lesson2/../../evil.png", "x"}} << false;
    QTest::newRow("link") << QList<Entry>{{"lesson2/1.png", "x"}, {"lesson2/2.png", "/etc/passwd", true}} << false;
    QTest::newRow("filtered out") << QList<Entry>{{"lesson2/1.png", "x"}, {"lesson2/run.sh", "x"}} << true;
  }
  void hostileArchivesWriteNothing() {
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, filtered);
    QTemporaryDir dir;
    const QString target = dir.filePath("docs");
    QDir().mkpath(target);
    const QString zip = makeZip(dir.filePath("h.zip"), entries);
    // Directories pass too. A refused name fails the whole archive instead of being skipped.
    const auto filter = [&](const QString& name) { return !filtered || name.endsWith(".png") || name.endsWith('/'); };
    const archive::Result r = archive::extractNow(zip, target, filter);
    QVERIFY(r.isError);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(tree(target), QStringList{});
    QVERIFY(!QFile::exists(dir.filePath("evil.png")));
    QVERIFY(!QFile::exists("/tmp/evil.png"));
  }

  // An archive that unpacks to more than its limits fails before or while it is written,
  // whatever sizes it declares, and leaves nothing behind; one within them lands.
  void sizeLimits_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("lie");  // the entries declare 10 bytes each
    QTest::addColumn<bool>("ok");
    const QByteArray big(5000, '\0'), small(400, '\0');
    QTest::newRow("within the limits") << QList<Entry>{{"l/1.png", small}, {"l/2.png", small}} << false << true;
    QTest::newRow("entry over the limit") << QList<Entry>{{"l/1.png", small}, {"l/2.png", big}} << false << false;
    QTest::newRow("entry over the limit, declared small")
        << QList<Entry>{{"l/1.png", small}, {"l/2.png", big}} << true << false;
    const QList<Entry> many{{"l/1.png", small}, {"l/2.png", small}, {"l/3.png", small}, {"l/4.png", small}};
    QTest::newRow("all over the total") << many << false << false;
    QTest::newRow("all over the total, declared small") << many << true << false;
  }
  void sizeLimits() {
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, lie);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString zip = makeZip(dir.filePath("big.zip"), entries);
    if (lie) understateSizes(zip);
    const QString target = dir.filePath("docs");
    // Two entries of 400 bytes make 800 and fit; 5000 is over both limits; four of 400 make 1600,
    // too much only as a total. With falsified sizes those four declare just 40 bytes, so only
    // counting the unpacked bytes can catch them.
    const archive::Result r = archive::extractNow(zip, target, {}, archive::Limits{1000, 1500});
    QCOMPARE(r.isError, !ok);
    QCOMPARE(tree(target).isEmpty(), !ok);
    // The archive has no entry for the folder l, so extraction must create parent folders itself.
    if (ok) QCOMPARE(tree(target), (QStringList{"l", "l/1.png", "l/2.png"}));
  }

  // The declared sizes and the reserve must fit in the free space of the target's disk.
  void declaredSizesMustFitTheDisk() {
    QTemporaryDir dir;
    const QString zip = makeZip(dir.filePath("a.zip"), {{"l/1.png", "x"}});
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    // The extra 1 TiB keeps the reserve out of reach even if disk space is freed meanwhile.
    archive::setFreeSpaceReserve(free + (qint64(1) << 40));
    const archive::Result full = archive::extractNow(zip, dir.filePath("docs"), {});
    // The reserve outlives this call, and a failing check returns at once, so it is restored
    // before the first check.
    archive::setFreeSpaceReserve(archive::kFreeSpaceReserve);
    QVERIFY(full.isError);
    QVERIFY2(full.error.contains("free"), qPrintable(full.error));
    QCOMPARE(tree(dir.filePath("docs")), QStringList{});
    QVERIFY(!archive::extractNow(zip, dir.filePath("docs"), {}).isError);
  }

  void truncatedArchiveFailsWhole() {
    QTemporaryDir dir;
    QByteArray big(200000, '\0');
    // The largest product, about 1.58 billion, still fits in an int.
    for (int i = 0; i < big.size(); ++i) big[i] = char((i * 7919) % 251);
    const QString zip = makeZip(dir.filePath("t.zip"), {{"lesson3/501.png", big}, {"lesson3/501.mp3", big}});
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray all = f.readAll();
    // A zip's central directory is at its end, so halving the file removes it.
    f.resize(all.size() / 2);
    f.close();
    const QString target = dir.filePath("docs");
    const archive::Result r = archive::extractNow(zip, target, {});
    QVERIFY(r.isError);
    QVERIFY(!QDir(target + "/lesson3").exists());
  }
};

// Supplies main with the application object; the moc include below is needed because the Q_OBJECT
// class is defined in a .cpp.
QTEST_MAIN(ArchiveTest)
#include "test_archive.moc"
