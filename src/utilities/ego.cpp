/*
 * Runs a storage copy between two app folders and narrows the detailed status to the results its
 * callers see. A missing source is settled first, so the "File found" line is printed for every
 * other outcome, a refused overwrite included.
 */
#include "utilities/ego.h"

#include "platform/log.h"

namespace varnelle::ego {
using namespace platform;
using storage::CopyStatus;

CopyResult copyFile(const QString& srcName, Folder srcFolder, const QString& dstName, Folder dstFolder,
                    bool overwrite) {
  const CopyStatus status =
      storage::copyFile(storage::pathForFile(srcName, srcFolder), storage::pathForFile(dstName, dstFolder), overwrite);
  if (status == CopyStatus::SourceMissing) {
    print(QStringLiteral("File does not exist: %1").arg(srcName));
    return CopyResult::SourceMissing;
  }
  print(QStringLiteral("File found: %1").arg(srcName));
  logCopyFailure(status);
  switch (status) {
    case CopyStatus::Copied:
      return CopyResult::Copied;
    case CopyStatus::DestinationExists:
      return CopyResult::DestinationExists;
    // Statuses not named above, such as CannotCreate, ReadFailed and WriteFailed, become Failed
    // here; the line from logCopyFailure is what tells them apart.
    default:
      return CopyResult::Failed;
  }
}

void logCopyFailure(CopyStatus status) {
  switch (status) {
    case CopyStatus::CannotCreate:
      print(QStringLiteral("writeFileName open error!"));
      break;
    case CopyStatus::ReadFailed:
      print(QStringLiteral("read error!"));
      break;
    case CopyStatus::WriteFailed:
      print(QStringLiteral("write error!"));
      break;
    default:
      break;
  }
}

}  // namespace varnelle::ego
