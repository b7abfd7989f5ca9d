#include "utilities/ego.h"

#include <QFile>
#include <QFileInfo>

#include "platform/log.h"

namespace varnelle::ego {
using namespace platform;

CopyResult copyFile(const QString& srcName, Folder srcFolder, const QString& dstName, Folder dstFolder, bool overwrite) {
  const QString src = storage::pathForFile(srcName, srcFolder);
  const QString dst = storage::pathForFile(dstName, dstFolder);
  QFile in(src);
  if (!in.exists()) {
    print(QStringLiteral("File does not exist: %1").arg(srcName));
    return CopyResult::SourceMissing;
  }
  print(QStringLiteral("File found: %1").arg(srcName));
  if (!overwrite && QFile::exists(dst)) return CopyResult::DestinationExists;
  const QString temp = dst + QStringLiteral(".part");
  QFile out(temp);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    print(QStringLiteral("writeFileName open error!"));
    return CopyResult::Failed;
  }
  if (!in.open(QIODevice::ReadOnly)) {
    print(QStringLiteral("read error!"));
    out.remove();
    return CopyResult::Failed;
  }
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) {
      print(QStringLiteral("read error!"));
      out.remove();
      return CopyResult::Failed;
    }
    if (n == 0) break;
    if (out.write(buffer, n) != n) {
      print(QStringLiteral("write error!"));
      out.remove();
      return CopyResult::Failed;
    }
  }
  // On the disk before it gets its name: a power loss after the rename must not leave an
  // empty or partial file under the real name.
  if (!storage::syncFile(out)) {
    print(QStringLiteral("write error!"));
    out.remove();
    return CopyResult::Failed;
  }
  out.close();
  if (!storage::renameFile(temp, dst)) {
    print(QStringLiteral("write error!"));
    QFile::remove(temp);
    return CopyResult::Failed;
  }
  storage::syncFolder(QFileInfo(dst).absolutePath());
  return CopyResult::Copied;
}

}  // namespace varnelle::ego
