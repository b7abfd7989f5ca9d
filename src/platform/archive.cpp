#include "platform/archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QUuid>

#include <atomic>
#include <limits>
#include <thread>

#include "platform/storage.h"
#include "platform/unzip.h"

namespace platform::archive {
namespace {

bool safeName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0)))
    return false;
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
  return true;
}

Result fail(const QString& staging, const QString& why) {
  QDir(staging).removeRecursively();
  Result r;
  r.isError = true;
  r.error = why;
  return r;
}

std::atomic<qint64> g_reserve{kFreeSpaceReserve};

bool over(qint64 bytes, qint64 limit) { return limit >= 0 && bytes > limit; }

// The sizes the archive declares, checked against the limits and the free space before
// anything is written. Empty when they pass.
QString declaredSizeProblem(Zip& z, qint64 n, const QString& targetDir, const Limits& limits) {
  qint64 total = 0;
  for (qint64 i = 0; i < n; ++i) {
    QString name;
    qint64 size = 0;
    // An entry for which declared() yields nothing is left out of the sum; the count of bytes read
    // in extractNow still holds it to the limits.
    if (!z.declared(i, &name, &size)) continue;
    if (over(size, limits.entryBytes))
      return QStringLiteral("entry \"%1\" declares %2 bytes, more than %3").arg(name).arg(size).arg(limits.entryBytes);
    // Stops at the largest qint64, since an overflowing sum could turn negative and pass the tests
    // below.
    total = size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
    if (over(total, limits.totalBytes))
      return QStringLiteral("the archive declares more than %1 bytes").arg(limits.totalBytes);
  }
  const QStorageInfo disk(targetDir);
  // With 100 MiB free and the default reserve of 16 MiB, up to 84 MiB may be unpacked. Where the
  // disk cannot be queried the test is skipped.
  if (disk.isValid() && disk.bytesAvailable() >= 0 && total > disk.bytesAvailable() - g_reserve.load())
    return QStringLiteral("%1 bytes to unpack, %2 free").arg(total).arg(disk.bytesAvailable());
  return {};
}

}  // namespace

Result extractNow(const QString& zipPath, const QString& targetDir, const EntryFilter& filter, const Limits& limits) {
  Unzip* unzip = unzipper();
  QString why = QStringLiteral("archives cannot be unpacked here");
  std::unique_ptr<Zip> z = unzip ? unzip->open(zipPath, &why) : nullptr;
  if (!z) {
    Result r;
    r.isError = true;
    r.error = why;
    return r;
  }
  QDir().mkpath(targetDir);
  const QString staging = targetDir + QStringLiteral("/.unzip-") + QUuid::createUuid().toString(QUuid::Id128);
  QDir().mkpath(staging);
  QStringList written, tops;
  const qint64 n = z->count();
  if (const QString problem = declaredSizeProblem(*z, n, targetDir, limits); !problem.isEmpty())
    return fail(staging, problem);
  qint64 total = 0;
  for (qint64 i = 0; i < n; ++i) {
    const QString name = z->name(i);
    if (!safeName(name) || z->isLink(i) || (filter && !filter(name)))
      return fail(staging, QStringLiteral("refused entry \"%1\"").arg(name));
    const QString top = name.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    if (!tops.contains(top)) tops << top;
    const QString out = staging + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1Char('/'))) {
      QDir().mkpath(out);
      continue;
    }
    QDir().mkpath(QFileInfo(out).path());
    std::unique_ptr<ZipEntry> entry = z->open(i);
    QFile f(out);
    if (!entry || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return fail(staging, QStringLiteral("cannot write \"%1\"").arg(name));
    char buffer[1 << 16];
    qint64 got;
    bool ok = true, tooBig = false;
    qint64 size = 0;
    while ((got = entry->read(buffer, sizeof buffer)) > 0) {
      size += got;
      total += got;
      // The declared size may lie: stop at the first bytes past a limit.
      if (over(size, limits.entryBytes) || over(total, limits.totalBytes)) {
        tooBig = true;
        break;
      }
      if (f.write(buffer, got) != got) {
        ok = false;
        break;
      }
    }
    if (got < 0) ok = false;  // a truncated or damaged entry
    entry.reset();
    f.close();
    if (tooBig) return fail(staging, QStringLiteral("entry \"%1\" unpacks to more than its limit").arg(name));
    if (!ok) return fail(staging, QStringLiteral("damaged entry \"%1\"").arg(name));
    written << name;
  }
  z.reset();
  // Everything is there: move the archive's top-level entries into place.
  for (const QString& top : tops) {
    const QString dst = targetDir + QLatin1Char('/') + top;
    QFileInfo existing(dst);
    if (existing.isDir() && !existing.isSymLink())
      QDir(dst).removeRecursively();
    else if (existing.exists() || existing.isSymLink())
      QFile::remove(dst);
    if (!storage::renameFile(staging + QLatin1Char('/') + top, dst))
      return fail(staging, QStringLiteral("cannot move \"%1\" into place").arg(top));
  }
  QDir(staging).removeRecursively();
  Result r;
  r.files = written;
  return r;
}

void setFreeSpaceReserve(qint64 bytes) { g_reserve = bytes >= 0 ? bytes : kFreeSpaceReserve; }

void extract(const QString& zipPath, const QString& targetDir, EntryFilter filter,
             std::function<void(const Result&)> onComplete) {
  extract(zipPath, targetDir, std::move(filter), Limits{}, std::move(onComplete));
}

void extract(const QString& zipPath, const QString& targetDir, EntryFilter filter, Limits limits,
             std::function<void(const Result&)> onComplete) {
  QPointer<QCoreApplication> app(QCoreApplication::instance());
  unzipper();  // the reader is loaded here, at the first extraction, rather than on the worker
  std::thread([zipPath, targetDir, filter = std::move(filter), limits, onComplete = std::move(onComplete), app] {
    const Result r = extractNow(zipPath, targetDir, filter, limits);
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [onComplete, r] {
          if (onComplete) onComplete(r);
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace platform::archive
